/*
 * Holds the main frame's toolbars, accelerators and tool panes as constant tables and hands them
 * out as spans. The button arrays come first because the toolbar rows refer to them. The tables
 * have static storage, so the returned spans and pointers stay valid for the whole run.
 */
#include "resources/NaFrameTables.h"

namespace {

// The array's length is deduced and the toolbar row's span takes it over, so adding a button means
// adding just its id here.
constexpr unsigned kMain[] = {57601, 33049, 0,     33587, 32832, 32833, 0,     32899, 0,
                              32784, 32892, 33602, 0,     32788, 0,     32789, 32790, 32794,
                              0,     33017, 33018, 0,     32819, 32837, 32844, 0,     33164,
                              0,     32864, 32900, 0,     32868, 33155, 0,     57669, 33136};
constexpr unsigned kUtility[] = {32803, 0,     33064, 0,     32783, 0,     32824, 32835,
                                 0,     32772, 32861, 0,     33092, 33090, 33091, 0,
                                 32997, 32998, 0,     32965, 32810, 0,     33068, 0,
                                 33187, 0,     33027, 33028, 33029, 33104, 0,     32826};
constexpr unsigned kAddFigure[] = {32820, 32823, 0,     32825, 32871, 33203, 33634,
                                   0,     33072, 33004, 32898, 0,     32875, 0,
                                   32877, 32879, 32880, 32878, 32881};
constexpr unsigned k3DCursor[] = {32906, 32923, 0, 32939, 0, 33050, 0, 33105};
constexpr unsigned k3DPoint[] = {32831, 32822, 0, 32829, 32912};
constexpr unsigned kMove[] = {32840, 32842, 32841, 0, 32845, 32846, 32847, 0, 32843};
constexpr unsigned kRotate[] = {32919, 32920, 32921, 0, 32924};

// Row order is the creation order. The resource id may differ from the control id, as 463 and 118
// do in the first row; the last row has no resource and an empty button list.
constexpr NaToolBarSpec kToolBars[] = {
    {463, 118, 118, 32856, kMain},      {169, 169, 120, 32857, kUtility},
    {227, 227, 121, 32941, kAddFigure}, {228, 228, 122, 32942, k3DCursor},
    {229, 229, 123, 32944, k3DPoint},   {231, 231, 124, 32947, kMove},
    {232, 232, 125, 32948, kRotate},    {0, 127, 127, 33159, {}},
};

constexpr NaAccelerator kAccelerators[] = {
    {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 33049}, {"Ctrl+C", 57634},  {"Ctrl+V", 57637},
    {"Ctrl+A", 32794}, {"Ctrl+Z", 32832}, {"Ctrl+Y", 32833}, {"L", 33208},       {"Del", 32814},
    {"T", 33092},      {"F", 33090},      {"S", 33091},      {"G", 32810},       {"X", 32845},
    {"Y", 32846},      {"Z", 32847},      {"F1", 33136},     {"Ctrl+F1", 57669},
};

constexpr NaToolPaneSpec kToolPanes[] = {
    {128, 513}, {129, 514}, {130, 508}, {132, 507}, {134, 668},
    {661, 505}, {662, 506}, {663, 667}, {664, 652},
};

}  // namespace

std::span<const NaToolBarSpec> NaFrameTables::toolBars() {
    return kToolBars;
}

// Compares control ids only: 118 finds the first row, while its resource id 463 finds nothing and
// gives nullptr. The result points into the table and must not be deleted.
const NaToolBarSpec* NaFrameTables::toolBarByControlId(unsigned controlId) {
    for (const NaToolBarSpec& t : kToolBars)
        if (t.controlId == controlId) return &t;
    return nullptr;
}

std::span<const NaAccelerator> NaFrameTables::accelerators() {
    return kAccelerators;
}

std::span<const NaToolPaneSpec> NaFrameTables::toolPanes() {
    return kToolPanes;
}
