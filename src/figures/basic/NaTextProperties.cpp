/*
 * Carries the state of the selected text figures into one set of dialog values and back. Gathering
 * takes the first figure as the reference, marks what differs in another figure as mixed, and
 * converts anchors and angles to the user coordinate system. The check rejects a width or height
 * that is too small; applying does not repeat it, so it has to come before. Applying leaves mixed
 * values and numbers that do not apply as each figure has them.
 */
#include "figures/basic/NaTextProperties.h"

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTextFigureCPropCommand.h"

namespace {
constexpr double kToDegrees = 57.2957795130823;
constexpr double kToRadians = 0.0174532925199433;

Na3DViewTextFigure* tf(Na3DViewFigureBase* f) {
    // The cast is unchecked, so the lists passed to these functions must hold text figures only.
    return static_cast<Na3DViewTextFigure*>(f);
}
}  // namespace

NaTextProperties naGatherTextProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                        CTalvixDoc* document) {
    NaTextProperties p;
    if (figures.empty()) return p;
    p.material = naGatherMaterial(figures);
    // The swatch shows white until a colour or material is chosen.
    p.material.colour = 0x00FFFFFF;
    const NaTextFigure& first = tf(figures[0])->text();
    p.text = first.text;
    p.font = first.font;
    // Codes are compared after clamping, so a figure with code 5 and one with code 2 do not count
    // as mixed.
    p.horizontal = std::clamp<int>(first.horizontalAlignment, 0, 2);
    p.vertical = std::clamp<int>(first.verticalAlignment, 0, 2);
    // The order must match that of the values below, and the rotation must stay at 3 to 5, which
    // the last loop treats as angles.
    NaPropertyNumber* fields[8] = {&p.position[0], &p.position[1], &p.position[2], &p.rotation[0],
                                   &p.rotation[1], &p.rotation[2], &p.width,       &p.height};
    for (Na3DViewFigureBase* base : figures) {
        const NaTextFigure& t = tf(base)->text();
        if (std::clamp<int>(t.horizontalAlignment, 0, 2) != p.horizontal) p.horizontalMixed = true;
        if (std::clamp<int>(t.verticalAlignment, 0, 2) != p.vertical) p.verticalMixed = true;
        if (t.text != p.text) p.textMixed = true;
        if (t.font != p.font) p.fontMixed = true;
        Na3DPoint o = t.position;
        document->PointWorldToUCS(o);
        double ax = t.angleX, ay = t.angleY, az = t.angleZ;
        document->AnglesWorldToUCS(ax, ay, az);
        const double values[8] = {
            o.x, o.y, o.z, ax * kToDegrees, ay * kToDegrees, az * kToDegrees, t.width, t.height};
        for (int k = 0; k < 8; ++k) fields[k]->take(values[k]);
    }
    // The position, the width and the height are lengths; the rotation is angles.
    const double size = naFiguresSize(figures);
    for (int k = 0; k < 8; ++k) {
        NaPropertyNumber* f = fields[k];
        if (k >= 3 && k < 6)
            f->settle((f->low + f->high) / 2);
        else
            f->settle((f->low + f->high) / 2, size);
    }
    return p;
}

std::wstring naCheckTextProperties(const NaTextProperties& p) {
    // An empty result means the values are accepted. A size of 0 would make scale 0 in setWidth or
    // setHeight.
    if ((p.width.applies() && static_cast<float>(p.width.value) < 1e-6f) ||
        (p.height.applies() && static_cast<float>(p.height.value) < 1e-6f))
        return L"幅や高さは、0より大きな値を指定して下さい。";
    return {};
}

void naApplyTextProperties(const NaTextProperties& p,
                           const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                           NaCommandComposite* composite) {
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewTextFigure* f = tf(base);
        NaTextFigure& t = f->text();
        // The figure's record is made before its first change.
        composite->add(new Na3DViewTextFigureCPropCommand(f, document));
        if (!p.material.mixed) f->setMaterial(p.material.material);
        if (!p.horizontalMixed) t.horizontalAlignment = static_cast<signed char>(p.horizontal);
        if (!p.verticalMixed) t.verticalAlignment = static_cast<signed char>(p.vertical);
        if (!p.textMixed && t.text != p.text) {
            t.text = p.text;
            // Measures at the unchanged scale, so a longer line gives a wider box, not smaller
            // letters.
            t.updateSize();
            document->SetTextureListChanged();
        }
        if (!p.fontMixed && t.font != p.font) {
            t.font = p.font;
            t.updateSize();
            document->SetTextureListChanged();
        }
        if (p.position[0].applies() || p.position[1].applies() || p.position[2].applies()) {
            Na3DPoint o = t.position;
            // The user axes can be turned against the world's, so one user coordinate may affect
            // all three world ones. The whole point is therefore converted, the given coordinates
            // are replaced, and the result is converted back.
            document->PointWorldToUCS(o);
            if (p.position[0].applies()) o.x = p.position[0].value;
            if (p.position[1].applies()) o.y = p.position[1].value;
            if (p.position[2].applies()) o.z = p.position[2].value;
            document->PointUCSToWorld(o);
            t.setPosition(o);
        }
        if (p.rotation[0].applies() || p.rotation[1].applies() || p.rotation[2].applies()) {
            double a[3] = {t.angleX, t.angleY, t.angleZ};
            document->AnglesWorldToUCS(a[0], a[1], a[2]);
            for (int k = 0; k < 3; ++k)
                if (p.rotation[k].applies()) a[k] = p.rotation[k].value * kToRadians;
            document->AnglesUCSToWorld(a[0], a[1], a[2]);
            t.setRotation(a[0], a[1], a[2]);
        }
        f->makeTextImage();
        if (p.width.applies() || p.height.applies()) {
            const double w = p.width.applies() ? p.width.value : t.width;
            const double h = p.height.applies() ? p.height.value : t.height;
            // A fixed width wins and the height follows from it; a fixed height counts only while
            // the width is automatic. With both automatic the text is measured at its present
            // scale and the entered numbers are not used.
            if (!p.widthAutomatic)
                t.setWidth(w);
            else if (p.heightAutomatic)
                t.updateSize();
            else
                t.setHeight(h);
        }
    }
}
