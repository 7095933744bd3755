#pragma once

// IGES files laid out by hand from the format for the tests: a Start record, the Global
// section, two Directory Entry records per entity (8-column fields) and its Parameter Data
// records (64 columns of data, the DE pointer in 66-72), the Terminate record. Every record is
// 80 columns: the section letter in 73, the sequence number in 74-80.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct IgesEntity {
    // `params`: the parameters after the type, delimited, without the record delimiter.
    IgesEntity(int type_, std::string params_, int form_ = 0, int colour_ = 0, int matrix_ = 0,
               std::string status_ = "00000000", std::string label_ = std::string())
        : type(type_),
          params(std::move(params_)),
          form(form_),
          colour(colour_),
          matrix(matrix_),
          status(std::move(status_)),
          label(std::move(label_)) {}
    int type;
    std::string params;
    int form;
    int colour;
    int matrix;
    std::string status;
    std::string label;
};

// Parameter 19 (the resolution) is 1.0E-6; the file name is test.igs.
inline const std::string kIgesGlobal =
    "1H,,1H;,4HTEST,8Htest.igs,4HTEST,3H1.0,32,38,6,308,15,4HTEST,1.0,2,2HMM,1,0.5,"
    "15H20240101.120000,1.0E-6,100.0,6HAUTHOR,3HORG,11,0,15H20240101.120000;";

inline std::string igesRecord(const std::string& data, char letter, int sequence) {
    std::string r = data.substr(0, 72);
    r.resize(72, ' ');
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7d", letter, sequence);
    return r + tail;
}

inline std::string igesField(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%8d", v);
    return b;
}

// The entities in order; entity i gets the DE pointer 2i + 1. `eol` ends every record;
// `start` false leaves the Start section out.
inline std::string igesFile(const std::vector<IgesEntity>& entities,
                            const std::string& global = kIgesGlobal, const std::string& eol = "\r\n",
                            bool start = true, char parameterDelimiter = ',',
                            char recordDelimiter = ';') {
    std::vector<std::string> s, g, d, p;
    if (start) s.push_back(igesRecord("Laid out by hand for the tests.", 'S', 1));
    for (std::size_t i = 0; i < global.size(); i += 72)
        g.push_back(igesRecord(global.substr(i, 72), 'G', static_cast<int>(g.size()) + 1));
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const IgesEntity& e = entities[i];
        const int pointer = static_cast<int>(2 * i + 1);
        const std::string text = std::to_string(e.type) + parameterDelimiter + e.params +
                                 recordDelimiter;
        const int firstRecord = static_cast<int>(p.size()) + 1;
        int lines = 0;
        for (std::size_t k = 0; k < text.size(); k += 64) {
            std::string line = text.substr(k, 64);
            line.resize(64, ' ');
            char back[16];
            std::snprintf(back, sizeof back, " %7d", pointer);
            const std::string data = line + back;
            char tail[16];
            std::snprintf(tail, sizeof tail, "P%7d", static_cast<int>(p.size()) + 1);
            p.push_back(data + tail);
            ++lines;
        }
        std::string status = e.status;
        status.resize(8, '0');
        std::string label = e.label;
        label.resize(8, ' ');
        const std::string first = igesField(e.type) + igesField(firstRecord) + igesField(0) +
                                  igesField(0) + igesField(0) + igesField(0) +
                                  igesField(e.matrix) + igesField(0) + status;
        const std::string second = igesField(e.type) + igesField(0) + igesField(e.colour) +
                                   igesField(lines) + igesField(e.form) + std::string(16, ' ') +
                                   label + igesField(0);
        d.push_back(igesRecord(first, 'D', static_cast<int>(d.size()) + 1));
        d.push_back(igesRecord(second, 'D', static_cast<int>(d.size()) + 1));
    }
    char counts[64];
    std::snprintf(counts, sizeof counts, "S%7dG%7dD%7dP%7d", static_cast<int>(s.size()),
                  static_cast<int>(g.size()), static_cast<int>(d.size()),
                  static_cast<int>(p.size()));
    std::string out;
    for (const auto* section : {&s, &g, &d, &p})
        for (const std::string& r : *section) out += r + eol;
    out += igesRecord(counts, 'T', 1) + eol;
    return out;
}
