#!/usr/bin/env python3
"""Draws the tool bar and menu images of the main frame as SVG files.

One style for all: a 24 x 24 grid, dark outlines 1.5 wide with round joins, light blue faces,
orange for the 3D cursor and the thing a command acts on, red, green and blue for the X, Y and
Z axes. The files go to src/resources/icons/ (the build compiles every SVG there into the
program); run this script again after changing a drawing and commit its output.
"""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "src", "resources", "icons")

INK = "#2b3a55"
FACE = "#a9c8ee"
FACE2 = "#dbe8f7"
ACCENT = "#f29c38"
X, Y, Z = "#d23c3c", "#2f9a3c", "#3c5fd2"
GREY = "#8a94a6"


def svg(body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" '
            'fill="none" stroke="%s" stroke-width="1.5" stroke-linecap="round" '
            'stroke-linejoin="round">%s</svg>\n' % (INK, body))


def path(d, fill="none", stroke=INK, width=None, dash=None):
    extra = ' stroke-width="%s"' % width if width else ""
    if dash:
        extra += ' stroke-dasharray="%s"' % dash
    return '<path d="%s" fill="%s" stroke="%s"%s/>' % (d, fill, stroke, extra)


def circle(cx, cy, r, fill="none", stroke=INK, width=None):
    extra = ' stroke-width="%s"' % width if width else ""
    return '<circle cx="%s" cy="%s" r="%s" fill="%s" stroke="%s"%s/>' % (cx, cy, r, fill,
                                                                          stroke, extra)


def rect(x, y, w, h, fill="none", stroke=INK, dash=None, rx=0):
    extra = ' stroke-dasharray="%s"' % dash if dash else ""
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s" stroke="%s"%s/>' % (
        x, y, w, h, rx, fill, stroke, extra)


def dot(x, y, r=1.6, fill=INK):
    return circle(x, y, r, fill=fill, stroke="none")


def arrow(x1, y1, x2, y2, colour=INK, both=False, width=None):
    """A line with an open head at (x2, y2) (and at (x1, y1) with both)."""
    import math
    out = [path("M%s %sL%s %s" % (x1, y1, x2, y2), stroke=colour, width=width)]
    ends = [(x1, y1, x2, y2)] + ([(x2, y2, x1, y1)] if both else [])
    for ax, ay, bx, by in ends:
        a = math.atan2(by - ay, bx - ax)
        l = 3.2
        p1 = (bx - l * math.cos(a - 0.5), by - l * math.sin(a - 0.5))
        p2 = (bx - l * math.cos(a + 0.5), by - l * math.sin(a + 0.5))
        out.append(path("M%.1f %.1fL%s %sL%.1f %.1f" % (p1[0], p1[1], bx, by, p2[0], p2[1]),
                        stroke=colour, width=width))
    return "".join(out)


def cube(fill=FACE, top=FACE2, side=None, stroke=INK, x=0, y=0, s=1.0):
    """An isometric cube with faces front (fill), top and right side."""
    def p(px, py):
        return "%.1f %.1f" % (x + px * s, y + py * s)
    side = side or fill
    return (path("M%sL%sL%sL%sZ" % (p(4, 9), p(13, 9), p(13, 20), p(4, 20)), fill=fill,
                 stroke=stroke) +
            path("M%sL%sL%sL%sZ" % (p(4, 9), p(9, 4), p(20, 4), p(13, 9)), fill=top,
                 stroke=stroke) +
            path("M%sL%sL%sL%sZ" % (p(13, 9), p(20, 4), p(20, 15), p(13, 20)), fill=side,
                 stroke=stroke))


def cursor_box(stroke=ACCENT):
    return (path("M5 9L14 9L14 19L5 19Z", fill="#fff4e6", stroke=stroke) +
            path("M5 9L9 5L18 5L14 9M14 19L18 15L18 5", stroke=stroke))


def magnifier(inner=""):
    return circle(10, 10, 6, fill=FACE2) + path("M14.5 14.5L20.5 20.5", width="2.5") + inner


def plane(fill=FACE2):
    return path("M2 16L8 8L22 8L16 16Z", fill=fill)


def window(inner=""):
    return rect(2.5, 4, 19, 16, fill="#ffffff", rx=1.5) + path("M2.5 8H21.5") + inner


def list_icon(marks):
    out = window()
    for i, m in enumerate(marks):
        yy = 11 + i * 3.5
        out += m(6, yy) + path("M9 %sH19" % yy)
    return out


def text_a():
    return path("M6 20L12 4L18 20M8.5 14H15.5", width="2")


def grid(extra=""):
    out = plane()
    out += path("M5 12H19M11 8L5 16M17 8L11 16", stroke=GREY, width="1")
    return out + extra


def circular(cx, cy, r, colour=INK):
    return (path("M%s %sA%s %s 0 1 1 %s %s" % (cx - r, cy, r, r, cx, cy + r), stroke=colour) +
            arrow(cx + 0.1, cy + r, cx - 1.8, cy + r - 0.1, colour))


def axis_rotation(colour, ax1, ay1, ax2, ay2):
    return (arrow(ax1, ay1, ax2, ay2, colour, width="2") +
            path("M6 15A7 3.5 0 1 0 12 11.5", stroke=INK) + arrow(11, 11.5, 13.5, 11.6))


ICONS = {
    # main tool bar
    "open": path("M3 6H9L11 8H20V19H3Z", fill=FACE2) + path("M3 19L6 11H22L19 19Z", fill=FACE),
    "save": rect(3.5, 3.5, 17, 17, fill=FACE, rx=1.5) + rect(7, 3.5, 10, 6, fill="#ffffff") +
            rect(7, 13, 10, 7.5, fill=FACE2),
    "undo": path("M5 10H15A5 5 0 0 1 15 20H9") + arrow(9, 10, 4.5, 10) +
            path("M8 6.5L4.5 10L8 13.5"),
    "redo": path("M19 10H9A5 5 0 0 0 9 20H15") + path("M16 6.5L19.5 10L16 13.5"),
    "default_tool": path("M6 3L6 19L10 15L13 21L15.5 20L12.5 14L18 14Z", fill="#ffffff"),
    "zoom_click": magnifier(path("M7 10H13M10 7V13")),
    "zoom_drag": magnifier(arrow(7.5, 12.5, 12.5, 7.5, both=True)),
    "zoom_sphere": magnifier(circle(10, 10, 3, fill=ACCENT, stroke="none")),
    "pan_rotate": arrow(12, 12, 12, 3) + arrow(12, 12, 12, 21) + arrow(12, 12, 3, 12) +
                  arrow(12, 12, 21, 12),
    "select": rect(3, 3, 14, 14, dash="2 2") + path("M12 10L12 21L15 18L17 22L19 21L17 17"
                                                    "L21 17Z", fill="#ffffff"),
    "select_none": rect(3, 3, 18, 18, dash="2 2") + path("M8 8L16 16M16 8L8 16", stroke=X,
                                                         width="2"),
    "select_all": rect(3, 3, 18, 18, dash="2 2") + rect(7, 7, 10, 10, fill=ACCENT),
    "part_select": path("M3 20L12 4L21 20Z", fill=FACE2) + path("M7.5 12H16.5L12 20Z",
                                                                 fill=ACCENT) +
                   path("M3 20H21M7.5 12L12 20L16.5 12"),
    "part_select_none": path("M3 20L12 4L21 20Z", fill=FACE2) + path("M7.5 12H16.5L12 20Z") +
                        path("M15 3L21 9M21 3L15 9", stroke=X, width="2"),
    "move_rotate": cube(s=0.8, x=3, y=4) + arrow(2, 3, 8, 3) + arrow(21, 22, 21, 15),
    "scale": rect(3, 11, 10, 10, fill=FACE) + rect(3, 3, 18, 18, dash="2 2") +
             arrow(10, 14, 19, 5),
    "move_points": path("M3 18C7 2 15 24 21 6", stroke=GREY) + rect(1.5, 16.5, 3, 3,
                                                                    fill=ACCENT) +
                   rect(10.5, 10.5, 3, 3, fill=ACCENT) + rect(19.5, 4.5, 3, 3, fill=ACCENT),
    "attributes": rect(4, 3, 16, 18, fill="#ffffff", rx=1.5) + path("M7 8H17M7 12H17M7 16H13") +
                  circle(15, 16, 1.8, fill=ACCENT),
    "material": circle(12, 12, 8.5, fill=FACE) + circle(9, 9, 2.5, fill="#ffffff",
                                                        stroke="none"),
    "texture": rect(3.5, 3.5, 17, 17, fill="#ffffff") + rect(3.5, 3.5, 8.5, 8.5, fill=FACE,
                                                             stroke="none") +
               rect(12, 12, 8.5, 8.5, fill=FACE, stroke="none") + rect(3.5, 3.5, 17, 17),
    "render_window": window(circle(12, 14, 4, fill=ACCENT)),
    "render_start": window(path("M10 10.5L16 14L10 17.5Z", fill=ACCENT)),
    "context_help": path("M4 3L4 16L7.5 12.5L10 18L12 17L9.5 11.5L14 11.5Z", fill="#ffffff") +
                    path("M15 8A3 3 0 1 1 18 11V13", width="2") + dot(18, 17),
    "help": circle(12, 12, 9, fill=FACE2) + path("M9 9.5A3 3 0 1 1 12 12.5V14", width="2") +
            dot(12, 17.5),
    # utility tool bar
    "perspective": path("M7 5H17L21 19H3Z", fill=FACE2) + path("M12 5V19M5 12H19", stroke=GREY),
    "fix_viewpoint": path("M2 12C6 5 18 5 22 12C18 19 6 19 2 12Z", fill="#ffffff") +
                     circle(12, 12, 3, fill=INK) + path("M17 3V8M15 5.5H19", stroke=ACCENT,
                                                        width="2"),
    "wireframe": cube(fill="none", top="none") + path("M4 20L9 15L20 15M9 15L9 4", stroke=GREY,
                                                       dash="1.5 1.5"),
    "fit": cube(s=0.55, x=5.4, y=5.4) + path("M3 8V3H8M16 3H21V8M21 16V21H16M8 21H3V16"),
    "fit_selection": rect(9, 9, 6, 6, fill=ACCENT) + path("M3 8V3H8M16 3H21V8M21 16V21H16M8 "
                                                          "21H3V16"),
    "view_angles": window(path("M7 18H17M7 18L14 11") + path("M11.5 18A4.5 4.5 0 0 0 10.2 14.8",
                                                             stroke=ACCENT)),
    "control_panel": window(circle(8, 14, 2.2, fill=FACE) + circle(16, 14, 2.2, fill=FACE) +
                            path("M12 11V17", stroke=GREY)),
    "top_view": cube(top=ACCENT),
    "front_view": cube(fill=ACCENT),
    "side_view": cube(side=ACCENT),
    "material_list": list_icon([lambda x, y: circle(x, y, 1.6, fill=X, stroke="none"),
                                lambda x, y: circle(x, y, 1.6, fill=Y, stroke="none"),
                                lambda x, y: circle(x, y, 1.6, fill=Z, stroke="none")]),
    "texture_list": list_icon([lambda x, y: rect(x - 1.5, y - 1.5, 3, 3, fill=FACE)] * 3),
    "group_list": window(path("M7 11V18H12M7 14.5H12", stroke=GREY) + rect(12, 13, 5, 3,
                                                                          fill=FACE) +
                         rect(12, 16.5, 5, 3, fill=FACE)),
    "group": path("M5 4H3V20H5M19 4H21V20H19") + rect(6, 7, 6, 6, fill=FACE) +
             circle(15, 15, 3.5, fill=ACCENT),
    "eye_positions": list_icon([lambda x, y: path("M%s %sL%s %s" % (x - 2, y, x + 2, y),
                                                  width="2")] * 3),
    "mini_view": window(cube(s=0.45, x=7, y=8)),
    "plane_xy": plane() + arrow(5, 14, 12, 14, X) + arrow(5, 14, 9, 9.5, Y),
    "plane_yz": path("M8 3L8 16L16 21L16 8Z", fill=FACE2) + arrow(9.5, 15, 14, 18, Y) +
                arrow(9.5, 15, 9.5, 8, Z),
    "plane_zx": path("M4 4H16V16H4Z", fill=FACE2) + arrow(6, 14, 13, 14, X) +
                arrow(6, 14, 6, 7, Z),
    "plane_origin": plane() + dot(12, 12, 2.2, ACCENT),
    "plane_base_point": plane() + arrow(12, 12, 12, 2.5, ACCENT, width="2") +
                        dot(12, 12, 2, ACCENT),
    # add figure tool bar
    "add_point": path("M12 5V19M5 12H19", stroke=GREY, width="1") + dot(12, 12, 3, ACCENT),
    "add_segment": path("M5 19L19 5") + dot(5, 19, 2.4, ACCENT) + dot(19, 5, 2.4, ACCENT),
    "add_triangle": path("M4 19L12 4L20 19Z", fill=FACE),
    "add_polyline": path("M3 18L8 7L13 15L21 5") + dot(3, 18, 2, ACCENT) + dot(8, 7, 2, ACCENT) +
                    dot(13, 15, 2, ACCENT) + dot(21, 5, 2, ACCENT),
    "add_mesh": path("M3 20L8 5H21L16 20Z", fill=FACE) + path("M8 5L16 20M5.5 12.5H18.5M12 12.5"
                                                              "L14.5 5M12 12.5L9.5 20"),
    "add_text": text_a(),
    "add_rectangle": rect(3.5, 6, 17, 12, fill=FACE),
    "add_plane": path("M2 17L8 7H22L16 17Z", fill=FACE),
    "add_circle": circle(12, 12, 8, fill=FACE),
    "add_sphere": circle(12, 12, 8.5, fill=FACE) + path("M3.5 12A8.5 3.5 0 0 0 20.5 12",
                                                        stroke=GREY) +
                  path("M12 3.5A3.5 8.5 0 0 0 12 20.5", stroke=GREY),
    "add_box": cube(),
    "add_pyramid": path("M3 18L12 3L21 18Z", fill=FACE) + path("M12 3L14 21L3 18M14 21L21 18",
                                                               fill=FACE2),
    "add_cone": path("M4 18L12 3L20 18", fill=FACE) + path("M4 18A8 3 0 0 0 20 18",
                                                           fill=FACE2),
    "add_cylinder": path("M4 6V18A8 3 0 0 0 20 18V6", fill=FACE) +
                    path("M4 6A8 3 0 0 1 20 6A8 3 0 0 1 4 6Z", fill=FACE2),
    "add_torus": path("M2 12A10 6 0 1 0 22 12A10 6 0 1 0 2 12Z", fill=FACE) +
                 path("M8 12A4 2 0 1 0 16 12A4 2 0 1 0 8 12Z", fill="#ffffff"),
    # more figures of the add menu, which reach the history bar
    "add_pipe": path("M4 6V18A8 3 0 0 0 20 18V6", fill=FACE) +
                path("M4 6A8 3 0 0 1 20 6A8 3 0 0 1 4 6Z", fill=FACE2) +
                path("M8 6A4 1.5 0 0 1 16 6A4 1.5 0 0 1 8 6Z", fill="#ffffff"),
    "add_rounded_box": rect(3.5, 8.5, 10, 12, fill=FACE, rx=3) +
                       path("M6 8.5L9 5A3 3 0 0 1 11.5 3.5H17.5A2 2 0 0 1 19 6.5L16 9.5"
                            "A3 3 0 0 1 13.5 10", fill=FACE2) +
                       path("M13.5 11.5V17.5A1.5 1.5 0 0 0 16 18.5L19.5 15A3 3 0 0 0 20.5 12.5V7"),
    "add_rounded_cylinder": path("M4 8V17A8 3 0 0 0 20 17V8Q20 5.5 17 5.5H7Q4 5.5 4 8Z",
                                 fill=FACE) +
                            path("M6 6.2A6 2 0 0 1 18 6.2A6 2 0 0 1 6 6.2Z", fill=FACE2),
    "add_rounded_cone": path("M4 18L10.3 5.2Q12 2.6 13.7 5.2L20 18", fill=FACE) +
                        path("M4 18A8 3 0 0 0 20 18", fill=FACE2),
    "add_polyhedron": path("M12 2.5L20.5 12L12 21.5L3.5 12Z", fill=FACE) +
                      path("M3.5 12L10 14.5L20.5 12M10 14.5L12 2.5M10 14.5L12 21.5") +
                      path("M12 2.5L10 14.5L3.5 12Z", fill=FACE2),
    # the walk-through and its animation: a road into the distance
    "walk_through": path("M3 21L10 5H14L21 21Z", fill=FACE2) +
                    path("M12 20V17M12 14.5V12M12 10V8", stroke=GREY) +
                    arrow(12, 19, 12, 6.5, ACCENT, width="2"),
    "walk_through_animation": path("M3 21L10 5H14L21 21Z", fill=FACE2) +
                              path("M5 19C9 17 16 14 13 6", stroke=ACCENT, width="2",
                                   dash="2 2") +
                              dot(5, 19, 2, ACCENT) + dot(13.8, 12.5, 2, ACCENT) +
                              dot(13, 6, 2, ACCENT),
    # 3D cursor tool bar
    "cursor_move": cursor_box() + arrow(2, 22, 8, 22) + arrow(22, 22, 22, 16),
    "cursor_scale": cursor_box() + arrow(9, 15, 21, 3),
    "cursor_position": cursor_box() + path("M18 14V22M14 18H22", width="2"),
    "cursor_drag": cursor_box() + rect(13, 13, 8, 8, dash="2 1.5"),
    "cursor_reset": cursor_box() + circular(18, 17, 3.5),
    # 3D point tool bar
    "point_on_figure": circle(11, 12, 8, fill=FACE) + dot(14, 9, 2.5, ACCENT),
    "point_nearest_vertex": path("M4 19L12 4L20 19Z", fill=FACE) + dot(12, 4, 2.6, ACCENT) +
                            path("M17 9L13.5 5.5", stroke=ACCENT, dash="1.5 1.5"),
    "point_on_plane": plane() + dot(13, 11, 2.5, ACCENT),
    "point_on_grid": grid(dot(11, 12, 2.5, ACCENT)),
    # move tool bar
    "move_xy": plane() + arrow(12, 12, 19, 12, X) + arrow(12, 12, 15, 8.5, Y),
    "move_yz": path("M8 3L8 16L16 21L16 8Z", fill=FACE2) + arrow(12, 12, 15, 14, Y) +
               arrow(12, 12, 12, 6, Z),
    "move_zx": path("M4 4H20V20H4Z", fill=FACE2) + arrow(12, 12, 18, 12, X) +
               arrow(12, 12, 12, 6, Z),
    "move_x": arrow(3, 12, 21, 12, X, both=True, width="2.2"),
    "move_y": arrow(5, 19, 19, 5, Y, both=True, width="2.2"),
    "move_z": arrow(12, 3, 12, 21, Z, both=True, width="2.2"),
    "move_screen": rect(3, 3, 18, 18, fill=FACE2) + arrow(12, 12, 12, 5.5) +
                   arrow(12, 12, 12, 18.5) + arrow(12, 12, 5.5, 12) + arrow(12, 12, 18.5, 12),
    # rotate tool bar
    "rotate_x": arrow(2, 12, 22, 12, X, width="2") + path("M9 5A3 7 0 1 0 11 19", stroke=INK) +
                arrow(10.5, 19, 13, 18.8),
    "rotate_y": arrow(4, 20, 20, 4, Y, width="2") + path("M5 9A7 4 0 1 0 13 19", stroke=INK) +
                arrow(12.5, 19.1, 15, 18.4),
    "rotate_z": arrow(12, 22, 12, 2, Z, width="2") + path("M5 11A7 3 0 1 0 13 8.1",
                                                          stroke=INK) +
                arrow(12.6, 8.1, 15, 8.6),
    "rotate_screen": circular(12, 12, 7.5) + dot(12, 12, 2.2, ACCENT),
    # buttons of the control-point tool's panel
    "cpoint_scale": rect(9, 9, 6, 6, dash="1.5 1.5") + rect(7.5, 7.5, 3, 3, fill=ACCENT) +
                    rect(13.5, 13.5, 3, 3, fill=ACCENT) + arrow(7, 7, 3, 3) +
                    arrow(17, 17, 21, 21),
    "cpoint_arrange_plane": path("M2 16L8 10H22L16 16Z", fill=FACE2) +
                            rect(5.5, 11.5, 3, 3, fill=ACCENT) +
                            rect(11.5, 11.5, 3, 3, fill=ACCENT) +
                            rect(15.5, 11.5, 3, 3, fill=ACCENT) +
                            path("M7 4V10M13 18V14M17 4V10", stroke=GREY, dash="1.5 1.5"),
    "cpoint_arrange_line": path("M2 18L22 6", stroke=GREY) + rect(4.5, 15.5, 3, 3, fill=ACCENT) +
                           rect(10.5, 11.5, 3, 3, fill=ACCENT) +
                           rect(16.5, 7.5, 3, 3, fill=ACCENT),
    "cpoint_gather": arrow(3, 3, 9.5, 9.5) + arrow(21, 3, 14.5, 9.5) + arrow(3, 21, 9.5, 14.5) +
                     arrow(21, 21, 14.5, 14.5) + rect(10.5, 10.5, 3, 3, fill=ACCENT),
    # the animated form's buttons: move the points along their paths, delete the paths
    "cpoint_move_by_path": path("M3 20C7 8 15 20 21 5", stroke=GREY, dash="1.5 1.5") +
                           rect(3.5, 15.5, 3, 3, fill=FACE2) + arrow(9, 13.5, 15.5, 12.5) +
                           rect(17.5, 8.5, 3, 3, fill=ACCENT),
    "cpoint_delete_path": path("M3 20C7 8 15 20 21 5", stroke=GREY, dash="1.5 1.5") +
                          rect(3.5, 15.5, 3, 3, fill=ACCENT) +
                          path("M12 3L20 11M20 3L12 11", stroke=X, width="2"),
    # the group/joint pane's buttons
    "group_new": rect(3, 8, 13, 12, fill=FACE2, dash="2 1.5") + rect(5.5, 12, 4, 4, fill=FACE) +
                 rect(10, 14, 4, 4, fill=FACE) + path("M18 3V9M15 6H21", stroke=ACCENT,
                                                      width="2"),
    "members_show": path("M2 12C5 6.5 19 6.5 22 12C19 17.5 5 17.5 2 12Z", fill="#ffffff") +
                    circle(12, 12, 3.2, fill=FACE) + dot(12, 12, 1.3),
    "members_hide": path("M2 12C5 6.5 19 6.5 22 12C19 17.5 5 17.5 2 12Z", fill="#ffffff",
                         stroke=GREY) + circle(12, 12, 3.2, fill=FACE2, stroke=GREY) +
                    path("M4 20L20 4", stroke=X, width="2"),
    "selection_lock": path("M8 11V8A4 4 0 0 1 16 8V11") + rect(5, 11, 14, 10, fill=ACCENT, rx=1.5) +
                      circle(12, 15, 1.4, fill=INK, stroke="none") + path("M12 16V18.5"),
    "selection_unlock": path("M8 11V8A4 4 0 0 1 15.5 6") + rect(5, 11, 14, 10, fill=FACE2, rx=1.5) +
                        circle(12, 15, 1.4, fill=INK, stroke="none") + path("M12 16V18.5"),
    "group_delete": path("M5 7H19M9 7V4.5H15V7") + path("M6.5 7L7.5 20.5H16.5L17.5 7",
                                                         fill=FACE2) +
                    path("M10 10.5V17M14 10.5V17", stroke=GREY),
    # the key-frame window's graph modes and curve buttons: a value curve over the time
    "curve_select_breaks": path("M2 18C7 18 8 6 12 6S17 18 22 18", stroke=GREY) +
                           rect(8.5, 3, 7, 17, dash="2 1.5") + dot(12, 6, 1.8, ACCENT),
    "curve_move_points": path("M2 18C7 18 8 8 12 8S17 18 22 18", stroke=GREY) +
                         path("M12 4.5L15 8L12 11.5L9 8Z", fill=ACCENT) + arrow(12, 12, 12, 20),
    "curve_cut": path("M2 16C7 16 8 6 12 6S17 16 22 16", stroke=GREY) +
                 path("M15 2V22", stroke=X, dash="2 1.5") + dot(15, 9.3, 1.8, ACCENT),
    "curve_add": path("M2 19C7 19 9 9 13 9S18 13 22 13", stroke=Z) +
                 path("M7 3V9M4 6H10", stroke=ACCENT, width="2"),
    "curve_delete": path("M2 19C7 19 9 9 13 9S18 13 22 13", stroke=GREY) +
                    path("M4 6H10", stroke=X, width="2"),
    "break_delete": path("M2 18C7 18 8 8 12 8S17 18 22 18", stroke=GREY) +
                    path("M9 5L15 11M15 5L9 11", stroke=X, width="2"),
    "breaks_flatten": path("M2 19C5 19 6 10 8 10H16C18 10 19 19 22 19", stroke=Z) +
                      dot(8, 10, 1.8, ACCENT) + dot(16, 10, 1.8, ACCENT),
    "break_crease": path("M2 19L12 5L22 19", stroke=Z) + dot(12, 5, 1.8, ACCENT),
    "break_uncrease": path("M2 20C3 2 21 2 22 20", stroke=Z) + dot(12, 6.5, 1.8, ACCENT),
    "break_smooth": path("M2 17C6 17 8 7 12 12S18 7 22 7", stroke=Z) + dot(12, 12, 1.8, ACCENT),
    # the control panel's modes (the fit button takes the fit command's image)
    "panel_rotate": circular(12, 12, 8.5) + cube(s=0.5, x=6, y=6),
    "panel_zoom": rect(3.5, 3.5, 17, 17, dash="2 2") + rect(9, 9, 6, 6, fill=FACE) +
                  arrow(9, 9, 5, 5) + arrow(15, 15, 19, 19) + arrow(15, 9, 19, 5) +
                  arrow(9, 15, 5, 19),
    "panel_zoom_move": magnifier(arrow(10, 6.5, 10, 13.5, both=True) +
                                 arrow(6.5, 10, 13.5, 10, both=True)),
    "panel_plane_move": plane() + arrow(12, 3, 12, 21, ACCENT, both=True, width="2"),
    # the nodes of the group trees: a joint (a bone) and the root folder; a group takes the
    # group command's image
    "tree_joint": path("M6.5 17.5L17.5 6.5", width="3") + circle(6, 18, 3, fill=ACCENT) +
                  circle(18, 6, 3, fill=ACCENT),
    "tree_root": path("M3 6H9L11 8H21V19H3Z", fill=FACE2) + path("M3 11H21", stroke=GREY),
    # the mini 3D view's own command: its camera becomes the edit view's
    "match_view": window(rect(5, 10, 6, 7, fill=FACE2)) + arrow(12, 13.5, 18.5, 13.5) ,
    # the render window's tool bar
    "image_size": rect(3.5, 5, 17, 14, fill="#ffffff") + arrow(6, 12, 18, 12, both=True) +
                  path("M3.5 9H20.5", stroke=GREY, width="1"),
    "render_settings": rect(3, 4, 18, 16, fill="#ffffff", rx=1.5) +
                       path("M6 9H18M6 13H18M6 17H18", stroke=GREY, width="1") +
                       rect(8, 7.5, 3, 3, fill=ACCENT) + rect(13, 11.5, 3, 3, fill=ACCENT) +
                       rect(9.5, 15.5, 3, 3, fill=ACCENT),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, body in ICONS.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(svg(body))

if __name__ == "__main__":
    main()
