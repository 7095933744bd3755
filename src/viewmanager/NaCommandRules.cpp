/*
 * Decides whether a command can be used and whether it carries a mark, from a table of rules
 * rather than code per command. Each rule pairs an enable condition with a check condition, and
 * both are tested against a NaCommandContext holding the current counts, flags, values and modes.
 * A caller looks a rule up by command id with find and passes it with a context to evaluate, which
 * fills in the view state. The table is written by topic and copied once into id order, which the
 * binary search relies on. A separate list names the ids that have no rule.
 */
#include "viewmanager/NaCommandRules.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kPoint = figureTypeBit(kFigPoint), kSegment = figureTypeBit(kFigSegment),
                   kTriangle = figureTypeBit(kFigTriangle), kMesh = figureTypeBit(kFigTriangleMesh),
                   kPolyline = figureTypeBit(kFigPolyline),
                   kCameraPath = figureTypeBit(kFigCameraPath),
                   kNurbsCurve = figureTypeBit(kFigNurbsCurve),
                   kNurbsSurface = figureTypeBit(kFigNurbsSurface),
                   kSubdiv = figureTypeBit(kFigSubdivisionSurface),
                   kJoint = figureTypeBit(kFigJoint);
// Derived from the predicate, so a change in what isSurfaceFigureType accepts also reaches the
// commands that use kFaces or kTextureTargets.
constexpr uint32_t kFaces = figureTypeMask(isSurfaceFigureType);
constexpr uint32_t kLines = figureTypeMask(isCurveFigureType);
constexpr uint32_t kPathSources = kPoint | kLines;
constexpr uint32_t kPartCapable = figureTypeMask(hasPartsFigureType);
constexpr uint32_t kTextureTargets = kFaces;
constexpr uint32_t kMeshOrSubdiv = kMesh | kSubdiv;
// Listed by hand, unlike kFaces and kLines, so a new figure type gets in only if added here.
// Points, camera paths, joints and subdivision surfaces are not included.
constexpr uint32_t kHiddenLineSources =
    kSegment | kTriangle | kMesh | kPolyline | kNurbsCurve | kNurbsSurface;

using E = NaEnableRule;
using C = NaCheckRule;

// Marked while the mode is current, never disabled.
constexpr NaCommandRule mode(unsigned id, int a, int b = -1, int c = -1) {
    // A negative b or c means no further mode, because checked skips those below 0. With 5, 6, 7,
    // as for 32788, the command is marked in any of the three modes.
    return {id, E::Always, 0, C::Modes, a, b, c};
}
// Enabled when some figure is shown; marked while the mode is current.
constexpr NaCommandRule modeShown(unsigned id, int a) {
    // The fields left out here take the defaults of NaCommandRule. checked counts a b or c of 0 or
    // more as a further mode, so a default of 0 would mark these commands in mode 0 as well.
    return {id, E::AnyShown, 0, C::Modes, a};
}
// Enabled when a figure of the types is shown; marked while the mode is current.
constexpr NaCommandRule modeTypes(unsigned id, int a, uint32_t types) {
    return {id, E::ShownTypes, types, C::Modes, a};
}
constexpr NaCommandRule shown(unsigned id) {
    return {id, E::AnyShown, 0, C::None};
}
// One shown figure of any type in t is enough; the types are alternatives, not a list that must be
// complete.
constexpr NaCommandRule types(unsigned id, uint32_t t) {
    return {id, E::ShownTypes, t, C::None};
}
constexpr NaCommandRule pane(unsigned id, int p) {
    return {id, E::Always, 0, C::ToolPane, p};
}
constexpr NaCommandRule flag(unsigned id, int f) {
    return {id, E::Always, 0, C::Flag, f};
}
// Commands that share v but differ in equals act as a radio group: at most one matches the current
// value. With kValueTextureKind at 2, 32983 is marked and 32981 to 32987 are otherwise unmarked.
constexpr NaCommandRule value(unsigned id, int v, int equals) {
    return {id, E::Always, 0, C::IntEquals, v, equals};
}
constexpr NaCommandRule move(unsigned id, int m) {
    return value(id, kValueMoveMode, m);
}
constexpr NaCommandRule rotate(unsigned id, int m) {
    return value(id, kValueRotateMode, m);
}

// The order is free, since sortedRules orders a copy, but each id should appear once: find returns
// a single entry, and std::sort does not keep equal ids in their written order. Several ids may
// share a mode or pane; 32950 and 33172 are both marked in mode 49.
const NaCommandRule kRules[] = {
    // ---- tool starts, only marked ----
    mode(32784, 1),
    mode(32788, 5, 6, 7),
    mode(32820, 18),
    mode(32823, 19),
    mode(32825, 20),
    mode(32826, 25),
    mode(32839, 26),
    mode(32871, 21),
    mode(32892, 2),
    mode(32899, 0),
    mode(32906, 41),
    mode(32923, 42),
    mode(32939, 43),
    mode(32940, 44),
    mode(32974, 8),
    mode(32977, 14),
    mode(33005, 59),
    mode(33006, 60),
    mode(33047, 10),
    mode(33050, 45),
    mode(33062, 61),
    mode(33203, 22),
    mode(33602, 3),
    mode(33634, 23),
    // ---- tool starts that need a shown figure ----
    modeShown(32789, 4),
    modeShown(32819, 11),
    modeShown(32837, 17),
    modeShown(32844, 27),
    modeShown(32903, 33),
    modeShown(32964, 15),
    modeShown(33032, 34),
    modeShown(33033, 35),
    modeShown(33036, 36),
    modeShown(33038, 38),
    modeShown(33039, 39),
    modeShown(33040, 40),
    modeShown(33056, 63),
    modeShown(33063, 37),
    modeShown(33106, 30),
    modeShown(33137, 31),
    modeShown(33145, 32),
    modeShown(33186, 16),
    modeShown(33236, 74),
    modeShown(33605, 76),
    modeShown(33606, 78),
    modeShown(33607, 79),
    modeShown(33608, 81),
    modeShown(33609, 80),
    modeShown(33610, 77),
    modeShown(33611, 82),
    modeShown(33613, 75),
    // ---- need a shown figure, never marked ----
    shown(32790),
    shown(32794),
    shown(32835),
    shown(32848),
    shown(32849),
    shown(32858),
    shown(32860),
    shown(33103),
    // ---- tool starts that need shown figures of some types ----
    modeTypes(32900, 29, kTextureTargets),
    modeTypes(32925, 47, kMesh),
    modeTypes(32949, 48, kMeshOrSubdiv),
    modeTypes(32950, 49, kMeshOrSubdiv),
    modeTypes(32991, 57, kPathSources),
    {33007, E::HasTexture, 0, C::Modes, 62},
    modeTypes(33017, 46, kPartCapable),
    modeTypes(33051, 52, kPolyline),
    modeTypes(33052, 9, kCameraPath),
    modeTypes(33083, 65, kPathSources),
    modeTypes(33084, 64, kPathSources),
    modeTypes(33126, 58, kNurbsCurve),
    modeTypes(33152, 50, kMesh),
    modeTypes(33172, 49, kMeshOrSubdiv),
    modeTypes(33173, 67, kSubdiv),
    modeTypes(33181, 69, kSubdiv),
    modeTypes(33210, 48, kMeshOrSubdiv),
    modeTypes(33217, 51, kMesh),
    modeTypes(33592, 68, kSubdiv),
    // ---- need shown figures of some types, never marked ----
    types(33018, kPartCapable),
    types(33134, kHiddenLineSources),
    types(33209, kJoint),
    types(33213, kLines),
    // ---- show and hide ----
    {32777, E::HiddenTypesAnywhere, kFaces, C::None},
    {32781, E::HiddenTypesAnywhere, kPoint, C::None},
    {32850, E::AnyHiddenAnywhere, 0, C::None},
    {32852, E::ShownTypesAnywhere, kPoint, C::None},
    {32853, E::ShownTypesAnywhere, kLines, C::None},
    {32854, E::HiddenTypesAnywhere, kLines, C::None},
    {32855, E::ShownTypesAnywhere, kFaces, C::None},
    {33065, E::HiddenTypesInList, kCameraPath, C::None},
    {33066, E::ShownTypes, kCameraPath, C::None},
    // ---- tool panes and windows ----
    pane(32772, 0),
    pane(32861, 1),
    {32868, E::Always, 0, C::RenderWindow},
    pane(32965, 3),
    pane(32997, 5),
    {32998, E::TextureListFlag, 0, C::ToolPane, 6},
    pane(33068, 2),
    pane(33171, 3),
    {33187, E::MiniViews, 0, C::MiniViews},
    pane(33223, 7),
    pane(33563, 8),
    pane(33565, 8),
    pane(33575, 4),
    // ---- display options ----
    flag(32783, kFlagWireframe),
    flag(32797, kFlagTextures),
    {32801, E::BackgroundOrSky, 0, C::Flag, kFlagBackgroundImage},
    flag(32803, kFlagPerspective),
    flag(32807, kFlagLightFollowsView),
    flag(32815, kFlagBackFaces),
    {32889, E::NotSynchronous, 0, C::None},
    flag(32904, kFlagAxes),
    flag(32905, kFlagCursor3D),
    flag(32909, kFlagDrawingPlane),
    flag(32968, kFlagFigureDirection),
    value(32981, kValueTextureKind, 0),
    value(32982, kValueTextureKind, 1),
    value(32983, kValueTextureKind, 2),
    value(32984, kValueTextureKind, 3),
    value(32985, kValueTextureKind, 4),
    value(32986, kValueTextureKind, 5),
    value(32987, kValueTextureKind, 6),
    flag(33043, kFlagMetaballShapes),
    {33064, E::MainPerspective, 0, C::Flag, kFlagFixViewpoint},
    flag(33149, kFlagRenderRange),
    flag(33151, kFlagTransparency),
    flag(33202, kFlagSelectionHighlight),
    flag(33629, kFlagMultiThreaded),
    // ---- drawing plane ----
    flag(32827, kFlagPlaneRotation),
    value(33142, kValueClipMode, 1),
    value(33143, kValueClipMode, 2),
    // ---- point input targets and steps ----
    {32822, E::FigureTarget, 0, C::IntEquals, kValueFigurePointKind, 1},
    flag(32829, kFlagPlaneTarget),
    flag(32831, kFlagFigureTarget),
    flag(32911, kFlagFigureAndPlaneTarget),
    {32912, E::PlaneTarget, 0, C::IntEquals, kValueGridKind, 1},
    flag(32929, kFlagDistanceStep),
    flag(32937, kFlagAngleStep),
    {32961, E::Always, 0, C::CursorTarget, 1},
    {32962, E::Always, 0, C::CursorTarget, 2},
    {32963, E::Always, 0, C::CursorTarget, 0},
    {33220, E::FigureTarget, 0, C::IntEquals, kValueFigurePointKind, 2},
    // ---- move and rotation constraints ----
    move(32840, 0),
    move(32841, 1),
    move(32842, 2),
    move(32843, 3),
    move(32845, 5),
    move(32846, 6),
    move(32847, 7),
    move(32876, 8),
    move(32913, 9),
    move(32914, 10),
    move(32915, 11),
    move(32916, 12),
    rotate(32917, 0),
    rotate(32918, 1),
    rotate(32919, 3),
    rotate(32920, 4),
    rotate(32921, 5),
    rotate(32922, 2),
    rotate(32924, 6),
    rotate(32932, 7),
    rotate(32933, 8),
    rotate(32935, 9),
    rotate(32936, 10),
    move(32943, 4),
    rotate(32955, 13),
    rotate(32956, 11),
    rotate(32957, 12),
    move(32958, 15),
    move(32959, 14),
    move(32960, 13),
};

// None of these ids occurs in kRules, so find returns nullptr for each. Nothing in the code
// enforces that, so an id that is given a rule has to be taken out here by hand.
const unsigned kWithoutRule[] = {32786, 32799, 32824, 32836, 32888, 32890, 32891, 32926, 32927,
                                 32928, 32930, 32934, 32938, 33003, 33027, 33028, 33029, 33031,
                                 33034, 33035, 33069, 33089, 33090, 33091, 33092, 33104, 33105,
                                 33129, 33144, 33155, 33214, 33240, 33548, 33555};

const std::vector<NaCommandRule>& sortedRules() {
    // Built on the first call and never changed afterwards, so pointers from find and spans from
    // table stay valid. Initialisation of a local static is thread-safe, so a first call from two
    // threads still sorts only once.
    static const std::vector<NaCommandRule> rules = [] {
        std::vector<NaCommandRule> v(std::begin(kRules), std::end(kRules));
        std::sort(v.begin(), v.end(),
                  [](const NaCommandRule& a, const NaCommandRule& b) { return a.id < b.id; });
        return v;
    }();
    return rules;
}

bool anyOf(const int* counts, uint32_t types) {
    // counts must have at least 23 entries, indexed by figure type, with bit t of types standing
    // for entry t. Higher bits are ignored, and an empty mask gives false.
    for (int t = 0; t < 23; ++t)
        if ((types & (1u << t)) && counts[t] != 0) return true;
    return false;
}

bool enabled(const NaCommandRule& r, const NaCommandContext& s) {
    switch (r.enable) {
        case E::Always:
            return true;
        case E::AnyShown:
            return s.shownTotal != 0;
        case E::ShownTypes:
            return anyOf(s.shown, r.types);
        case E::ShownTypesAnywhere:
            // Figures and parts are counted separately. A point that is shown only as a part
            // enables a ShownTypesAnywhere rule but not a ShownTypes one.
            return anyOf(s.shown, r.types) || anyOf(s.partShown, r.types);
        case E::HiddenTypesAnywhere:
            return anyOf(s.hidden, r.types) || anyOf(s.partHidden, r.types);
        case E::AnyHiddenAnywhere:
            return s.hiddenTotal != 0 || s.hiddenPartTotal != 0;
        case E::HiddenTypesInList:
            return anyOf(s.hidden, r.types);
        case E::HasTexture:
            // Only the texture count matters, so 33007 can be enabled while no figure is shown.
            return s.textureCount != 0;
        case E::BackgroundOrSky:
            // Either image enables 32801, but its mark follows kFlagBackgroundImage alone.
            return s.hasBackgroundImage || s.hasSkyImage;
        case E::TextureListFlag:
            return s.textureListEnabled;
        case E::NotSynchronous:
            return !s.synchronous;
        case E::MainPerspective:
            return s.flags[kFlagPerspective];
        case E::FigureTarget:
            return s.flags[kFlagFigureTarget];
        case E::PlaneTarget:
            return s.flags[kFlagPlaneTarget];
        case E::MiniViews:
            // With a limit of 1 or less the command stays enabled, as it then carries a mark that
            // can be switched. With a higher limit there must be a hidden view or room for
            // another: at limit 4, three views enable it, while four visible ones disable it.
            return s.miniViewLimit <= 1 || s.someMiniViewHidden ||
                   s.miniViewCount < s.miniViewLimit;
    }
    // Reached only by a value without a case above. An enable kind added without its case
    // therefore leaves the command enabled, whereas checked falls back to unmarked.
    return true;
}

bool checked(const NaCommandRule& r, const NaCommandContext& s) {
    switch (r.check) {
        case C::None:
            return false;
        case C::Modes:
            return s.mode == r.a || (r.b >= 0 && s.mode == r.b) || (r.c >= 0 && s.mode == r.c);
        case C::ToolPane:
            // The range test keeps a rule without a valid pane index from reading outside
            // paneVisible; it is simply unmarked. The flag and value cases below guard their
            // arrays in the same way.
            return r.a >= 0 && r.a < 9 && s.paneVisible[r.a];
        case C::RenderWindow:
            return s.renderWindowVisible;
        case C::Flag:
            return r.a >= 0 && r.a < kFlagCount && s.flags[r.a];
        case C::IntEquals:
            return r.a >= 0 && r.a < kValueCount && s.values[r.a] == r.b;
        case C::CursorTarget:
            // The kind counts only while cursorTarget is set. Without that test, a cursorKind of 0
            // would mark 32963 even with the cursor target off.
            return s.cursorTarget && s.cursorKind == r.a;
        case C::MiniViews:
            // A mark appears only with a limit of 1 or less, where the command acts as an on/off
            // switch for the first view. With a higher limit it is never marked.
            return s.miniViewLimit <= 1 && s.miniViewCount > 0 && s.firstMiniViewVisible;
    }
    return false;
}

}  // namespace

namespace NaCommandRules {

std::span<const NaCommandRule> table() {
    return sortedRules();
}

const NaCommandRule* find(unsigned id) {
    const auto& v = sortedRules();
    const auto it = std::lower_bound(v.begin(), v.end(), id,
                                     [](const NaCommandRule& r, unsigned i) { return r.id < i; });
    // lower_bound yields the first rule whose id is not smaller, which may be a different command.
    // Looking up 32778 lands on 32781, so the ids are compared before the entry is returned; an id
    // above the last rule gives end.
    if (it == v.end() || it->id != id) return nullptr;
    return &*it;
}

void evaluate(const NaCommandRule& rule, const NaCommandContext& context,
              NaViewCommandState& state) {
    // The two tests are independent, so a command can be disabled and still marked: 32822 is, when
    // kFlagFigureTarget is off while its value is 1.
    state.enabled = enabled(rule, context);
    // Depends on the rule alone, so a caller can tell a command that is unmarked at the moment
    // from one that never has a mark.
    state.checkable = rule.check != C::None;
    state.checked = checked(rule, context);
}

std::span<const unsigned> commandsWithoutRule() {
    return kWithoutRule;
}

}  // namespace NaCommandRules
