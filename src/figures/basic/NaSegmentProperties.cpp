/*
 * Gathers the end points, radius and material of several segments for editing, describes their
 * lengths in a text, and writes the values back. End points are edited in the document's user
 * system and stored in world coordinates. Each of the six coordinates is mixed or not by itself,
 * so one can be set for all segments while the others keep their own values. The casts are
 * unchecked, so every figure must be a Na3DViewSegment.
 */
#include "figures/basic/NaSegmentProperties.h"

#include <sstream>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DVSegmentCPropCommand.h"
#include "figures/basic/Na3DViewSegment.h"

namespace {
Na3DViewSegment* seg(Na3DViewFigureBase* f) {
    return static_cast<Na3DViewSegment*>(f);
}
}  // namespace

NaSegmentProperties naGatherSegmentProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                              CTalvixDoc* document) {
    NaSegmentProperties p;
    if (figures.empty()) return p;
    p.material = naGatherMaterial(figures);
    p.coordinatesLocked = naAnyBoundToBone(figures);
    Na3DPoint first[2];
    for (size_t i = 0; i < figures.size(); ++i) {
        Na3DSegment& s = seg(figures[i])->segment();
        Na3DPoint ends[2] = {s.getPoint0(), s.getPoint1()};
        for (int e = 0; e < 2; ++e) {
            document->PointWorldToUCS(ends[e]);
            // Start and end share this code; v selects the three fields of the end being handled.
            NaPropertyNumber* v = e == 0 ? p.start : p.end;
            v[0].take(ends[e].x);
            v[1].take(ends[e].y);
            v[2].take(ends[e].z);
            if (i == 0) first[e] = ends[e];
        }
        p.radius.take(seg(figures[i])->getRadius());
    }
    // The size decides how large a spread still counts as agreement, so it is needed before any
    // field is settled.
    const double size = naFiguresSize(figures);
    for (int e = 0; e < 2; ++e) {
        NaPropertyNumber* v = e == 0 ? p.start : p.end;
        v[0].settle(first[e].x, size);
        v[1].settle(first[e].y, size);
        v[2].settle(first[e].z, size);
    }
    p.radius.settle(seg(figures[0])->getRadius(), size);
    p.statistics = naSegmentStatistics(figures);
    return p;
}

// One segment gives just its length, without a line end; otherwise the total, longest and shortest
// follow the count. For lengths 2, 3 and 5 these are 10, 5 and 2.
std::wstring naSegmentStatistics(const std::vector<Na3DViewFigureBase*>& figures) {
    std::wostringstream out;
    if (figures.size() == 1) {
        Na3DSegment& s = seg(figures[0])->segment();
        out << L"長さ:" << (s.getPoint1() - s.getPoint0()).length();
        return out.str();
    }
    // The extremes start reversed so that the first length replaces both. The gathering function
    // calls this only with at least one figure.
    double total = 0, longest = -NaHugeValue, shortest = NaHugeValue;
    for (Na3DViewFigureBase* f : figures) {
        Na3DSegment& s = seg(f)->segment();
        const double l = (s.getPoint1() - s.getPoint0()).length();
        total += l;
        longest = std::max(longest, l);
        shortest = std::min(shortest, l);
    }
    out << figures.size() << L"本の線分\r\n"
        << L"総延長：" << total << L"\r\n"
        << L"最長：" << longest << L"\r\n"
        << L"最短：" << shortest << L"\r\n";
    return out.str();
}

void naApplySegmentProperties(NaSegmentProperties& p,
                              const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                              NaCommandComposite* composite) {
    // A negative radius is raised to 0 instead of being refused. The change is made in the
    // caller's structure, which is why it is not const.
    if (p.radius.applies() && p.radius.value < 0) p.radius.value = 0;
    NaDocumentUpdate update(document);
    for (Na3DViewFigureBase* base : figures) {
        Na3DViewSegment* f = seg(base);
        auto* record = new Na3DVSegmentCPropCommand(f);
        if (!p.material.mixed) f->setMaterial(p.material.material);
        for (int e = 0; e < 2; ++e) {
            const NaPropertyNumber* v = e == 0 ? p.start : p.end;
            // An end with nothing to apply is left alone, which spares it the rounding of a trip
            // through the user system and back.
            if (v[0].mixed && v[1].mixed && v[2].mixed) continue;
            Na3DPoint q = e == 0 ? f->segment().getPoint0() : f->segment().getPoint1();
            document->PointWorldToUCS(q);
            // Mixed coordinates keep this segment's own value: with only z applying as 0, (4,5,6)
            // becomes (4,5,0) in user coordinates.
            if (v[0].applies()) q.x = v[0].value;
            if (v[1].applies()) q.y = v[1].value;
            if (v[2].applies()) q.z = v[2].value;
            document->PointUCSToWorld(q);
            if (e == 0)
                f->segment().setPoint0(q);
            else
                f->segment().setPoint1(q);
        }
        if (p.radius.applies()) f->setRadius(static_cast<float>(p.radius.value));
        composite->add(record);
    }
}
