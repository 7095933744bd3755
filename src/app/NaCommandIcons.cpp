/*
 * Maps command ids to images through one fixed table. naCommandIconName() and naCommandIcon() both
 * look the id up with find(), so they agree on which commands have a drawing; naNamedIcon() skips
 * the table and goes straight to the resource. The table is constant and nothing is cached here,
 * so there is no set-up and no required order of calls.
 */
#include "app/NaCommandIcons.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. Both strings are literals, so a pointer to a row or to its names stays
// valid for the whole run.
struct CommandIcon {
    unsigned id;
    const char* name;   // the drawing in the ":/icons" resources
    const char* theme;  // a freedesktop icon name tried first, or null
};

// Ids are meant to be unique, but drawings may be shared: 33164 and 32858 both use "attributes".
// The theme belongs to the row, not to the drawing: 33049 and 32866 both draw "save", yet only
// 33049 tries the desktop theme first. A new row needs a drawing of the same name among the
// resources, because the name goes unchecked into the path.
constexpr CommandIcon kIcons[] = {
    // main tool bar
    {57601, "open", "document-open"},
    {33049, "save", "document-save"},
    {32832, "undo", "edit-undo"},
    {32833, "redo", "edit-redo"},
    {32899, "default_tool", nullptr},
    {32784, "zoom_click", nullptr},
    {32892, "zoom_drag", nullptr},
    {33602, "zoom_sphere", nullptr},
    {32788, "pan_rotate", nullptr},
    {32789, "select", nullptr},
    {32790, "select_none", nullptr},
    {32794, "select_all", nullptr},
    {33017, "part_select", nullptr},
    {33018, "part_select_none", nullptr},
    {32819, "move_rotate", nullptr},
    {32837, "scale", nullptr},
    {32844, "move_points", nullptr},
    {33164, "attributes", nullptr},
    {32858, "attributes", nullptr},
    {32864, "material", nullptr},
    {32900, "texture", nullptr},
    {32868, "render_window", nullptr},
    {33155, "render_start", nullptr},
    {57669, "context_help", "help-whatsthis"},
    {33136, "help", "help-contents"},
    // the mini 3D view's tool bar
    {33188, "pan_rotate", nullptr},
    {33189, "zoom_click", nullptr},
    {33190, "zoom_drag", nullptr},
    {33191, "move_rotate", nullptr},
    {33195, "perspective", nullptr},
    {33192, "fit", nullptr},
    {33193, "fit_selection", nullptr},
    {33194, "match_view", nullptr},
    // the render window's tool bar
    {32866, "save", nullptr},
    {32869, "render_start", nullptr},
    {32867, "image_size", nullptr},
    {32870, "render_settings", nullptr},
    // utility tool bar
    {32803, "perspective", nullptr},
    {33064, "fix_viewpoint", nullptr},
    {32783, "wireframe", nullptr},
    {32824, "fit", nullptr},
    {32835, "fit_selection", nullptr},
    {32772, "view_angles", nullptr},
    {32861, "control_panel", nullptr},
    {33092, "top_view", nullptr},
    {33090, "front_view", nullptr},
    {33091, "side_view", nullptr},
    {32997, "material_list", nullptr},
    {32998, "texture_list", nullptr},
    {32965, "group_list", nullptr},
    {32810, "group", nullptr},
    {33068, "eye_positions", nullptr},
    {33187, "mini_view", nullptr},
    {33027, "plane_xy", nullptr},
    {33028, "plane_yz", nullptr},
    {33029, "plane_zx", nullptr},
    {33104, "plane_origin", nullptr},
    {32826, "plane_base_point", nullptr},
    // add figure tool bar
    {32820, "add_point", nullptr},
    {32823, "add_segment", nullptr},
    {32825, "add_triangle", nullptr},
    {32871, "add_polyline", nullptr},
    {33203, "add_mesh", nullptr},
    {33634, "add_text", nullptr},
    {33072, "add_rectangle", nullptr},
    {33004, "add_plane", nullptr},
    {32898, "add_circle", nullptr},
    {32875, "add_sphere", nullptr},
    {32877, "add_box", nullptr},
    {32879, "add_pyramid", nullptr},
    {32880, "add_cone", nullptr},
    {32878, "add_cylinder", nullptr},
    {32881, "add_torus", nullptr},
    // the add menu's other figures, and the walk-through, which reach the history bar
    {32952, "add_pipe", nullptr},
    {32972, "add_rounded_box", nullptr},
    {33121, "add_rounded_cylinder", nullptr},
    {33122, "add_rounded_cone", nullptr},
    {33204, "add_polyhedron", nullptr},
    {32974, "walk_through", nullptr},
    {33052, "walk_through_animation", nullptr},
    // 3D cursor tool bar
    {32906, "cursor_move", nullptr},
    {32923, "cursor_scale", nullptr},
    {32939, "cursor_position", nullptr},
    {33050, "cursor_drag", nullptr},
    {33105, "cursor_reset", nullptr},
    // 3D point tool bar
    {32831, "point_on_figure", nullptr},
    {32822, "point_nearest_vertex", nullptr},
    {32829, "point_on_plane", nullptr},
    {32912, "point_on_grid", nullptr},
    // move by mouse tool bar
    {32840, "move_xy", nullptr},
    {32842, "move_yz", nullptr},
    {32841, "move_zx", nullptr},
    {32845, "move_x", nullptr},
    {32846, "move_y", nullptr},
    {32847, "move_z", nullptr},
    {32843, "move_screen", nullptr},
    // rotate by mouse tool bar
    {32919, "rotate_x", nullptr},
    {32920, "rotate_y", nullptr},
    {32921, "rotate_z", nullptr},
    {32924, "rotate_screen", nullptr},
};

// A linear search from the top, so the rows need no sorting and can stay grouped by tool bar. If
// an id were entered twice, the earlier row would win and the later one would never be reached.
// Null means that the command has no row.
const CommandIcon* find(unsigned id) {
    const auto it = std::find_if(std::begin(kIcons), std::end(kIcons),
                                 [id](const CommandIcon& c) { return c.id == id; });
    return it == std::end(kIcons) ? nullptr : &*it;
}

}  // namespace

// Gives the name of the program's own drawing even where naCommandIcon() would show a theme icon:
// 32832 gives "undo", not "edit-undo".
QString naCommandIconName(unsigned id) {
    const CommandIcon* c = find(id);
    return c ? QString::fromLatin1(c->name) : QString();
}

QIcon naCommandIcon(unsigned id) {
    const CommandIcon* c = find(id);
    if (!c) return {};
    // Built before the theme is tried because it also serves as the fallback. For 32832 the
    // theme's "edit-undo" is used if the theme has one, otherwise ":/icons/undo.svg".
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c->name)));
    if (!c->theme) return own;
    return QIcon::fromTheme(QString::fromLatin1(c->theme), own);
}

// Takes the drawing's name as it is and never asks the theme: "fit" gives ":/icons/fit.svg", the
// same drawing that command 32824 has.
QIcon naNamedIcon(const char* name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}
