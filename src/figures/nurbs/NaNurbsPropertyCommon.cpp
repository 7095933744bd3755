/*
 * Makes the range messages from text patterns and finds or creates the material for a chosen
 * colour. The messages are put together as UTF-8 and widened at the end.
 */
#include "figures/nurbs/NaNurbsPropertyCommon.h"

#include <QString>
#include <cstdio>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "document/NaMaterialRDCommand.h"
#include "resources/NaStrings.h"

namespace NaNurbsPropertyCommon {

namespace {

std::wstring widen(const char* utf8) {
    return QString::fromUtf8(utf8).toStdWString();
}

// `count` says how many numbers the pattern takes: 2 passes a and b, otherwise only a. The
// patterns print doubles, so callers convert integers first; with the fallback pattern, 1 and 25
// give " 1 .. 25".
std::wstring format(const char* pattern, double a, double b, int count) {
    char buf[256];
    if (count == 2)
        std::snprintf(buf, sizeof buf, pattern, a, b);
    else
        std::snprintf(buf, sizeof buf, pattern, a);
    return widen(buf);
}

}  // namespace

std::wstring integerRangeText(int min, int max) {
    const char* kind = NaStrings::text(NaStrings::KindInteger);
    const char* both = NaStrings::text(NaStrings::RangeBoth);
    return widen(kind ? kind : "") + format(both ? both : " %.9lg .. %.9lg",
                                            static_cast<double>(min), static_cast<double>(max), 2);
}

std::wstring realMinText(double min) {
    const char* kind = NaStrings::text(NaStrings::KindReal);
    const char* minOnly = NaStrings::text(NaStrings::RangeMinOnly);
    return widen(kind ? kind : "") + format(minOnly ? minOnly : " %.9lg", min, 0, 1);
}

Na3DViewMaterial* materialForColor(CTalvixDoc* document, uint32_t color,
                                   NaCommandComposite* composite) {
    if (!document) return nullptr;
    const size_t before = document->m_materials.size();
    Na3DViewMaterial* m = document->GetMaterialByColor(color, true, false);
    // A grown material list is the sign that a new material was made. A material that already
    // existed gets no creation record, so undoing the dialog does not remove it.
    if (document->m_materials.size() > before && composite)
        composite->add(new NaMaterialRDCommand(document, NaMaterialRDCommand::kCreate));
    return m;
}

}  // namespace NaNurbsPropertyCommon
