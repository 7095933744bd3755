#include "tools/deform/NaDeformTools.h"

#include "app/NaExtensions.h"
#include "tools/deform/NaDeformHandlers.h"
#include "tools/deform/NaFFDHandler.h"
#include "tools/deform/ui/NaFFDVertexNumDlg.h"
#include "tools/deform/ui/NaOneCoordWParamDlg.h"
#include "tools/deform/ui/NaTwoCoordWParamDlg.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Makes the handler of a global deformation (in its animated form when the start asks for it) and
// builds its frame from the start's figures and world directions; null (the tool does not
// start) when no frame can be built.
template <class Handler>
Na3DViewHandler* makeAxisTool(Na3DViewManager& m, const NaToolStartArgs& args) {
    if (args.directions.empty()) return nullptr;
    auto* h = new Handler(&m, args.animated);
    if (!h->setAxisFrame(args.figures, args.directions[0])) {
        delete h;
        return nullptr;
    }
    return h;
}

template <class Handler>
Na3DViewHandler* makeFrameTool(Na3DViewManager& m, const NaToolStartArgs& args) {
    if (args.directions.size() < 2) return nullptr;
    auto* h = new Handler(&m, args.animated);
    if (!h->setFrame(args.figures, args.directions[0], args.directions[1])) {
        delete h;
        return nullptr;
    }
    return h;
}

// The title of a start dialog: the tool's name, marked in the animated form.
QString titleOf(const NaDeformToolInfo& info, bool animated) {
    QString title = QString::fromWCharArray(info.name);
    if (animated) title += QStringLiteral("（アニメーション）");
    return title;
}

// The axis dialogs, titled with the tool's name: directions in the current user coordinate
// system (the start converts them to world).
bool askDirection(Na3DViewManager& m, NaToolStartArgs& args, NaDeformKind kind) {
    if (!m.document()) return false;
    NaOneCoordWParamDlg dialog(titleOf(naDeformToolInfo(kind), args.animated), &m, m.window());
    if (dialog.exec() != QDialog::Accepted) return false;
    args.directions = {dialog.direction()};
    return true;
}

bool askFrame(Na3DViewManager& m, NaToolStartArgs& args, NaDeformKind kind) {
    if (!m.document()) return false;
    NaTwoCoordWParamDlg dialog(titleOf(naDeformToolInfo(kind), args.animated), &m, m.window());
    if (dialog.exec() != QDialog::Accepted) return false;
    args.directions = {dialog.centreAxis(), dialog.reference()};
    return true;
}

void registerGlobalDeformation(Na3DViewManager& manager, NaDeformKind kind) {
    const NaDeformToolInfo& info = naDeformToolInfo(kind);
    const bool axis = info.frame == NaDeformFrameKind::Axis;
    const auto prepare = [kind, axis](Na3DViewManager& m, NaToolStartArgs& args) {
        return axis ? askDirection(m, args, kind) : askFrame(m, args, kind);
    };
    manager.registerToolPreparation(info.mode, prepare);
    manager.registerToolPreparation(info.animatedMode, prepare);
    NaToolFactory factory;
    switch (kind) {
        case NaDeformKind::Twist:
            factory = makeAxisTool<NaTwistHandler>;
            break;
        case NaDeformKind::Bend:
            factory = makeFrameTool<NaBendHandler>;
            break;
        case NaDeformKind::Taper:
            factory = makeAxisTool<NaTaperHandler>;
            break;
        case NaDeformKind::Wring:
            factory = makeAxisTool<NaWringHandler>;
            break;
        case NaDeformKind::Shear:
            factory = makeFrameTool<NaShearHandler>;
            break;
        case NaDeformKind::Crush:
            factory = makeAxisTool<NaCrushHandler>;
            break;
        case NaDeformKind::Pinch:
            factory = makeFrameTool<NaPinchHandler>;
            break;
    }
    manager.registerToolFactory(info.mode, factory);
    manager.registerToolFactory(info.animatedMode, factory);
}

// The lattice: the counts dialog first (counts, and the tilt in degrees in the current user
// coordinate system, which the start turns into world radians).
void registerLattice(Na3DViewManager& manager) {
    const auto prepare = [](Na3DViewManager& m, NaToolStartArgs& args) {
        if (!m.document()) return false;
        NaFFDVertexNumDlg dialog(&m, m.window());
        if (dialog.exec() != QDialog::Accepted) return false;
        for (int a = 0; a < 3; ++a) {
            args.counts[a] = dialog.count(a);
            args.angles[a] = dialog.angle(a);
        }
        return true;
    };
    // The animated form (75) writes the moves into the points' move paths too.
    const auto make = [](Na3DViewManager& m, const NaToolStartArgs& args) {
        auto* h = new NaFFDHandler(&m, args.animated);
        if (!h->setupLattice(args.figures, args.angles, args.counts[0], args.counts[1],
                             args.counts[2])) {
            delete h;
            return static_cast<Na3DViewHandler*>(nullptr);
        }
        return static_cast<Na3DViewHandler*>(h);
    };
    for (int mode : {33, 75}) {
        manager.registerToolPreparation(mode, prepare);
        manager.registerToolFactory(mode, make);
    }
}

}  // namespace

void registerDeformTools() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    NaExtensions::addManagerSetup([](Na3DViewManager& manager) {
        for (NaDeformKind kind : {NaDeformKind::Twist, NaDeformKind::Bend, NaDeformKind::Taper,
                                  NaDeformKind::Wring, NaDeformKind::Shear, NaDeformKind::Crush,
                                  NaDeformKind::Pinch})
            registerGlobalDeformation(manager, kind);
        registerLattice(manager);
    });
}
