#pragma once

#include <QByteArray>
#include <string>

#include "foundation/Na3DPoint.h"

class QIODevice;

// The group-code writer of ASCII DXF files: every pair is a group-code line (plain decimal
// digits) and a value line, each ending in CR LF. Reals are written as the shortest decimal text
// that reads back as the same double (in the C locale, whatever the process's locale: "0.1",
// "1e-10", "4000000.000000001"), so that a site's coordinates keep every digit; integers in
// decimal, names and
// texts in the legacy code page (NaLegacyText.h), with escapes for what it cannot hold and for
// what a reader would take for an escape or a code (naDxfEscape), so that they read back as
// written.
//
// The bytes collect in a buffer that goes to the device (when one is given) whenever it passes
// 64 KiB and at flush(); without a device they stay in the buffer for bytes(). The first refused
// write is remembered: later pairs are dropped and ok() stays false.
//
//     NaDxfWriter dxf(&file);
//     dxf.header();
//     dxf.beginSection("ENTITIES");
//     dxf.keyword(0, "LINE");
//     dxf.name(8, layerName);
//     dxf.point(10, start);   // 10, 20, 30
//     dxf.point(11, end);     // 11, 21, 31
//     dxf.endSection();
//     dxf.endOfFile();
//     bool written = dxf.flush();
class NaDxfWriter {
public:
    explicit NaDxfWriter(QIODevice* device = nullptr) : m_device(device) {}
    NaDxfWriter(const NaDxfWriter&) = delete;
    NaDxfWriter& operator=(const NaDxfWriter&) = delete;

    // A value of ASCII characters written as it is (keywords, "0").
    void keyword(int code, const char* value);
    // A layer or block name. The last one is kept converted: most records repeat it.
    void name(int code, const std::wstring& value);
    // The string of a TEXT, its "%" escaped as well.
    void text(int code, const std::wstring& value);
    void real(int code, double value);
    void integer(int code, int value);
    // The three coordinates under `code`, `code` + 10 and `code` + 20 (10/20/30, 11/21/31, ...).
    void point(int code, const Na3DPoint& p);
    // x and y under `code` and `code` + 10.
    void point2(int code, double x, double y);

    // The HEADER section of a release 12 drawing ($ACADVER "AC1009") that names the code page
    // its names and texts are written in ($DWGCODEPAGE: "ANSI_932" for the legacy code page
    // CP932), so that other readers take them as written.
    void header();
    // 0 SECTION, 2 name / 0 ENDSEC / 0 EOF.
    void beginSection(const char* name);
    void endSection();
    void endOfFile();

    // Significant digits of the reals written from now on ("%.{digits}g"); 0, as at the start,
    // for the shortest text that reads back as the same double. (The hidden-line drawings write
    // their window coordinates with 10.)
    void setRealDigits(int digits) { m_digits = digits; }

    // Hands the buffered bytes to the device; false once any write was refused.
    bool flush();
    bool ok() const { return m_ok; }
    // What was written without a device (or since the last flush).
    const QByteArray& bytes() const { return m_buffer; }

    // In the C locale, the shortest text that reads back as the same double, or with `digits`
    // significant digits when that is above 0: 0.1 as "0.1", 1e-10 as "1e-10".
    static void appendReal(QByteArray& out, double value, int digits = 0);

private:
    void code(int code);
    void endLine() { m_buffer.append("\r\n", 2); }
    void spill();
    void writeBytes(int code, const std::string& bytes);

    QIODevice* m_device;
    QByteArray m_buffer;
    bool m_ok = true;
    int m_digits = 0;
    std::wstring m_lastName;
    std::string m_lastNameBytes;
};
