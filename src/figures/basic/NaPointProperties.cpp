/*
 * Collects the common material, radius and position of several points for editing, and writes the
 * edited values back. Coordinates are shown in the document's user system but stored in world
 * coordinates, so both directions convert. Every figure passed in must be a Na3DViewPoint, as the
 * casts are unchecked.
 */
#include "figures/basic/NaPointProperties.h"

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVPointCPropCommand.h"
#include "figures/basic/Na3DViewPoint.h"

NaPointProperties naGatherPointProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                          CTalvixDoc* document) {
    NaPointProperties p;
    p.material = naGatherMaterial(figures);
    p.coordinatesLocked = naAnyBoundToBone(figures);
    Na3DPoint first;
    for (size_t i = 0; i < figures.size(); ++i) {
        auto* f = static_cast<Na3DViewPoint*>(figures[i]);
        Na3DPoint q = f->position();
        document->PointWorldToUCS(q);
        // Kept after the conversion, so the value shown is in the same system as the range.
        if (i == 0) first = q;
        p.x.take(q.x);
        p.y.take(q.y);
        p.z.take(q.z);
        p.radius.take(f->getRadius());
    }
    // The steps below read the first figure, so an empty selection leaves with the defaults.
    if (figures.empty()) return p;
    // The points' own spread (a point's box is padded for drawing).
    NaPointBounds box;
    for (Na3DViewFigureBase* f : figures) box.add(static_cast<Na3DViewPoint*>(f)->position());
    const double size = box.extent();
    p.x.settle(first.x, size);
    p.y.settle(first.y, size);
    p.z.settle(first.z, size);
    p.radius.settle(static_cast<Na3DViewPoint*>(figures[0])->getRadius(), size);
    return p;
}

// A mixed radius is not checked because it will not be applied; 0 is accepted.
std::wstring naCheckPointProperties(const NaPointProperties& p) {
    if (p.radius.applies() && p.radius.value < 0)
        return L"レンダリング時の半径は、０以上の値を指定して下さい。";
    return {};
}

void naApplyPointProperties(const NaPointProperties& p,
                            const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                            NaCommandComposite* composite) {
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        auto* f = static_cast<Na3DViewPoint*>(base);
        auto* record = new Na3DVPointCPropCommand(f);
        if (!p.material.mixed) f->setMaterial(p.material.material);
        if (p.radius.applies()) f->setRadius(static_cast<float>(p.radius.value));
        if (p.x.applies() || p.y.applies() || p.z.applies()) {
            // All three coordinates are converted even if one is edited, since a user axis may run
            // across several world axes. With only x applying as 10, a user position (1,2,3)
            // becomes (10,2,3) before going back.
            Na3DPoint q = f->position();
            document->PointWorldToUCS(q);
            if (p.x.applies()) q.x = p.x.value;
            if (p.y.applies()) q.y = p.y.value;
            if (p.z.applies()) q.z = p.z.value;
            document->PointUCSToWorld(q);
            f->position() = q;
        }
        composite->add(record);
    }
}
