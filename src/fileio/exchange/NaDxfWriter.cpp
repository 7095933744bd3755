/*
 * Turns each group code and its value into two text lines appended to one memory buffer, which the
 * value methods empty into the device once it has grown large enough. Numbers are formatted
 * without regard to the locale, and names and texts are escaped before they reach the buffer. A
 * refused write sets a flag that stays set. The caller has to end with flush(), since the last
 * bytes may still be waiting.
 */
#include "fileio/exchange/NaDxfWriter.h"

#include <QIODevice>
#include <charconv>

#include "fileio/exchange/NaDxfText.h"
#include "foundation/NaLegacyText.h"

namespace {
constexpr qsizetype kSpillSize = 64 * 1024;
}

void NaDxfWriter::appendReal(QByteArray& out, double value, int digits) {
    // The shortest text of a double takes at most 24 characters, so it fits. With 6 digits,
    // 1234.5678 comes out as 1234.57.
    char buf[64];
    const auto r = digits > 0 ? std::to_chars(buf, buf + sizeof buf, value,
                                              std::chars_format::general, digits)
                              : std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, static_cast<qsizetype>(r.ptr - buf));
}

// Does not spill, so a code line waits for its value line and the device is handed whole pairs.
void NaDxfWriter::code(int c) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, c);
    m_buffer.append(buf, static_cast<qsizetype>(r.ptr - buf));
    endLine();
}

void NaDxfWriter::keyword(int c, const char* value) {
    code(c);
    m_buffer.append(value);
    endLine();
    spill();
}

void NaDxfWriter::writeBytes(int c, const std::string& bytes) {
    code(c);
    m_buffer.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    endLine();
    spill();
}

void NaDxfWriter::name(int c, const std::wstring& value) {
    // Both cached strings start empty, so an empty first name writes an empty value line without a
    // conversion.
    if (value != m_lastName) {
        m_lastName = value;
        m_lastNameBytes = naDxfEscape(value, false);
    }
    writeBytes(c, m_lastNameBytes);
}

void NaDxfWriter::text(int c, const std::wstring& value) {
    writeBytes(c, naDxfEscape(value, true));
}

void NaDxfWriter::real(int c, double value) {
    code(c);
    appendReal(m_buffer, value, m_digits);
    endLine();
    spill();
}

void NaDxfWriter::integer(int c, int value) {
    code(c);
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    m_buffer.append(buf, static_cast<qsizetype>(r.ptr - buf));
    endLine();
    spill();
}

void NaDxfWriter::point(int c, const Na3DPoint& p) {
    real(c, p.x);
    real(c + 10, p.y);
    real(c + 20, p.z);
}

void NaDxfWriter::point2(int c, double x, double y) {
    real(c, x);
    real(c + 10, y);
}

void NaDxfWriter::header() {
    beginSection("HEADER");
    keyword(9, "$ACADVER");
    keyword(1, "AC1009");
    if (const char* codePage = naDxfCodePageName(naLegacyCodePage())) {
        keyword(9, "$DWGCODEPAGE");
        keyword(3, codePage);
    }
    endSection();
}

void NaDxfWriter::beginSection(const char* name) {
    keyword(0, "SECTION");
    keyword(2, name);
}

void NaDxfWriter::endSection() {
    keyword(0, "ENDSEC");
}

void NaDxfWriter::endOfFile() {
    keyword(0, "EOF");
}

void NaDxfWriter::spill() {
    if (m_device && m_buffer.size() >= kSpillSize) flush();
}

bool NaDxfWriter::flush() {
    if (!m_device) return m_ok;
    if (m_ok && !m_buffer.isEmpty() && m_device->write(m_buffer) != m_buffer.size()) m_ok = false;
    // Cleared after a refused write too, so that undeliverable output does not pile up in memory.
    m_buffer.clear();
    return m_ok;
}
