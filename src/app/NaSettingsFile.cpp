/*
 * Turns the application settings into XML text and back. load runs parse, which builds a DOM of
 * limited size, and then apply, which copies what it finds into the settings; a file that fails to
 * parse changes nothing there. save runs build, which forms an ordered element tree of its own and
 * serialises it, and hands the bytes to the file writer. The element names in apply and build are
 * separate literals and must be changed together. cannotKeep tells in advance why a path could not
 * be written.
 */
#include "app/NaSettingsFile.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <locale.h>
#include <cmath>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/NaSafeFileWriter.h"

namespace {

using NaSettingsRange::clampInt;

// Where a text that a number cannot come from ends up: the value's fallback.
QString numberPrefix(const QString& text, bool& negative) {
    // Skips leading blanks and one sign, reports the sign through negative and returns the rest
    // for toInt and toReal to read as unsigned text. " -12px" gives "12px" with negative set.
    // "--5" gives "-5", which neither parser accepts as the start of a number, so it ends as 0.
    // Blank text gives an empty string.
    QByteArray a = text.toLatin1();
    int i = 0;
    while (i < a.size() && (a[i] == ' ' || a[i] == '\t' || a[i] == '\n' || a[i] == '\r')) ++i;
    negative = false;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) {
        negative = a[i] == '-';
        ++i;
    }
    return QString::fromLatin1(a.mid(i));
}

// ---- reading helpers ----

QDomElement child(const QDomElement& parent, const char* name) {
    // A null parent gives a null child, so lookups can be chained without a test at each level.
    // When several children share the name, the first one counts.
    return parent.isNull() ? QDomElement() : parent.firstChildElement(QLatin1String(name));
}

// Only the exact text "true" counts; "True", "1" and an empty element all read as false.
bool flagText(const QDomElement& e) {
    return e.text() == QLatin1String("true");
}

// The fallback serves only a missing element or attribute. An attribute that is present with some
// other text is false, whatever the fallback says.
bool attrFlag(const QDomElement& e, const char* name, bool fallback) {
    if (e.isNull() || !e.hasAttribute(QLatin1String(name))) return fallback;
    return e.attribute(QLatin1String(name)) == QLatin1String("true");
}

// A missing element leaves out as it was, while an empty one switches it off, because its text is
// not "true".
void readFlag(const QDomElement& parent, const char* name, bool& out) {
    QDomElement e = child(parent, name);
    if (!e.isNull()) out = flagText(e);
}

// Integer text clamped into lo..hi.
void readInt(const QDomElement& parent, const char* name, int& out, int lo, int hi) {
    // Text without digits parses as 0 and is then clamped like a real number: with the range
    // 1..10, "abc" gives 1, not the current value. Only a missing element keeps what out held.
    QDomElement e = child(parent, name);
    if (!e.isNull()) out = clampInt(NaSettingsFile::toInt(e.text()), lo, hi);
}

// Real text; a value outside lo..hi or not finite keeps the current value.
void readReal(const QDomElement& parent, const char* name, double& out, double lo, double hi) {
    QDomElement e = child(parent, name);
    if (e.isNull()) return;
    // A finite number beyond the range moves to the nearer bound: with 1..179, a text of 200 gives
    // 179. Text that is no number comes back from toReal as 0 and is clamped too. The test comes
    // first because clamp would turn an infinite result into hi instead of leaving out alone.
    const double v = NaSettingsFile::toReal(e.text());
    if (std::isfinite(v)) out = std::clamp(v, lo, hi);
}

// A missing coordinate, and one that is not a finite number ("1e999"), takes the fallback.
void readPoint(const QDomElement& e, NaSettingsPoint& p, NaSettingsPoint fallback) {
    // The point's earlier value plays no part: with the fallback (0, 0, 1), an element holding
    // only x="2" gives (2, 0, 1). Callers that want absent elements to change nothing must test
    // for null before the call.
    auto coord = [&](const char* n, double fb) {
        if (!e.hasAttribute(QLatin1String(n))) return fb;
        const double v = NaSettingsFile::toReal(e.attribute(QLatin1String(n)));
        return std::isfinite(v) ? v : fb;
    };
    p.x = coord("x", fallback.x);
    p.y = coord("y", fallback.y);
    p.z = coord("z", fallback.z);
}

// Each present attribute replaces its coordinate.
void readFloat3(const QDomElement& e, float (&v)[3]) {
    if (e.isNull()) return;
    const char* names[3] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        // Unlike readPoint, an absent coordinate keeps the value already in the array, so a
        // partial element changes only part of the vector.
        if (!e.hasAttribute(QLatin1String(names[i]))) continue;
        const double d = NaSettingsFile::toReal(e.attribute(QLatin1String(names[i])));
        // The limits lie well inside the range of float, so the narrowing cast cannot overflow:
        // 1e40 becomes 1e30 and not infinity.
        if (std::isfinite(d)) v[i] = static_cast<float>(std::clamp(d, -1e30, 1e30));
    }
}

// Colour element; a missing component reads as `missing`; only the low byte counts.
void readColor(const QDomElement& e, std::uint32_t& out, int missing) {
    if (e.isNull()) return;
    // The callers choose what an absent component means: with missing at 255, an element holding
    // only red="10" reads as 10, 255, 255, and with missing at 0 as 10, 0, 0. A component that is
    // present but has no digits is 0 in both cases.
    auto comp = [&](const char* n) {
        return e.hasAttribute(QLatin1String(n))
                   ? NaSettingsFile::toInt(e.attribute(QLatin1String(n)))
                   : missing;
    };
    out = naRGB(comp("red"), comp("green"), comp("blue"));
}

// ---- writing helpers ----

// The file is written from a small element tree of its own so that attributes keep the order in
// which they are set (the DOM keeps no order).
struct XNode {
    QString name;
    QString text;
    // Pairs are appended without a search for the name, so an attribute must be set once per node.
    // Setting it twice would write it twice, which is not well-formed XML.
    std::vector<std::pair<QString, QString>> attrs;
    // A node owns its children, so the whole tree goes with the root. The children are held by
    // pointer so that their addresses stay the same when the vector grows; XElem handles rely on
    // this.
    std::vector<std::unique_ptr<XNode>> children;
};

// A handle to a node that it does not own. It can be copied and reassigned freely, but it is valid
// only while the tree that holds the node lives, and a handle made without a node must not be used
// to set attributes.
class XElem {
public:
    explicit XElem(XNode* n = nullptr) : n_(n) {}
    void setAttribute(const QString& name, const QString& value) {
        n_->attrs.emplace_back(name, value);
    }
    XNode* node() const { return n_; }

private:
    XNode* n_;
};

struct XDoc {};

// Appends a new, empty element at the end of the parent's children, so the order of the calls in
// build is the order in the file. The raw pointer is taken before the move, because the local
// owner is empty afterwards.
XElem add(XDoc&, XElem& parent, const char* name) {
    auto child = std::make_unique<XNode>();
    child->name = QLatin1String(name);
    XNode* raw = child.get();
    parent.node()->children.push_back(std::move(child));
    return XElem(raw);
}

// Returns the new element's handle, so that a caller can add attributes to it in the same
// statement.
XElem addText(XDoc& doc, XElem& parent, const char* name, const QString& text) {
    XElem e = add(doc, parent, name);
    e.node()->text = text;
    return e;
}

// Writes the node and then its subtree, depth first. The attributes have to come straight after
// the start tag, before text or children, because the stream writer closes the tag at the first
// content. Escaping of special characters is left to the writer.
void writeNode(QXmlStreamWriter& w, const XNode& n) {
    w.writeStartElement(n.name);
    for (const auto& [k, v] : n.attrs) w.writeAttribute(k, v);
    if (!n.text.isEmpty()) w.writeCharacters(n.text);
    for (const auto& c : n.children) writeNode(w, *c);
    w.writeEndElement();
}

QString flag(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
QString fmtInt(int v) {
    return QString::asprintf("%d", v);
}
// Fixed notation with six decimals: 0.5 becomes "0.500000". Digits beyond the sixth decimal are
// lost, so it suits values where that precision is enough.
QString fmtF(double v) {
    return QString::asprintf("%f", v);
}
// Seventeen significant digits are enough to read the same double back, so points do not drift
// over repeated loads and saves.
QString fmtR8(double v) {
    return QString::asprintf("%.17g", v);
}
// Nine significant digits do for a float what seventeen do for a double. The value is widened
// first, which is exact.
QString fmtR4(float v) {
    return QString::asprintf("%.9g", static_cast<double>(v));
}

void setPointR8(XElem& e, const NaSettingsPoint& p) {
    e.setAttribute(QStringLiteral("x"), fmtR8(p.x));
    e.setAttribute(QStringLiteral("y"), fmtR8(p.y));
    e.setAttribute(QStringLiteral("z"), fmtR8(p.z));
}

void setPointR4(XElem& e, const float (&v)[3]) {
    e.setAttribute(QStringLiteral("x"), fmtR4(v[0]));
    e.setAttribute(QStringLiteral("y"), fmtR4(v[1]));
    e.setAttribute(QStringLiteral("z"), fmtR4(v[2]));
}

// Red sits in the lowest byte and blue in the third: 0x00FF8000 is written as red 0, green 128,
// blue 255. The top byte is not written.
void setColor(XElem& e, std::uint32_t c) {
    e.setAttribute(QStringLiteral("red"), fmtInt(c & 0xFF));
    e.setAttribute(QStringLiteral("green"), fmtInt((c >> 8) & 0xFF));
    e.setAttribute(QStringLiteral("blue"), fmtInt((c >> 16) & 0xFF));
}

// Camera pane identifiers are stored relative to the first identifier the framework hands out.
constexpr std::uint32_t kCameraIdBase = 0x0FFFFC16u;

// Serves as the upper bound for counts that have no tighter limit, and as the ceiling to which
// toInt saturates.
constexpr int kIntMax = std::numeric_limits<int>::max();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Number parsing

int NaSettingsFile::toInt(const QString& text) {
    // Reads the leading digits and ignores what follows: "12abc" gives 12, "3.9" gives 3, and text
    // without digits gives 0. There is no error result, so a caller cannot tell a bad number from
    // a real 0.
    bool negative = false;
    const QByteArray digits = numberPrefix(text, negative).toLatin1();
    long long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        // The sum is kept in 64 bits and the loop stops soon after the value passes 32 bits, so a
        // digit string of whatever length cannot overflow it.
        v = v * 10 + (c - '0');
        if (v > 4294967296LL) break;  // far beyond int: saturate below
    }
    if (negative) v = -v;
    // "99999999999" ends here as 2147483647 and the same text with a minus sign as -2147483648.
    // The sign is applied before the clamp, so the lowest int can be reached as well.
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), kIntMax));
}

// Gives 0 for text that is no number. Very large text such as "1e999" gives infinity, so callers
// have to test the result with isfinite before they clamp, cast or store it.
double NaSettingsFile::toReal(const QString& text) {
    bool negative = false;
    const QByteArray rest = numberPrefix(text, negative).toLatin1();
    // strtod would also accept words such as "inf" and "nan" and a second sign. Asking for a digit
    // or a point first turns those into 0.
    if (rest.isEmpty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.'))
        return 0;
    // The decimal separator has to be a point whatever locale the process runs in; under a locale
    // with a decimal comma, plain strtod could read "1.5" as 1. The locale object is created once
    // and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const double v = strtod_l(rest.constData(), nullptr, cLocale);
    if (std::isnan(v)) return 0;
    return negative ? -v : v;
}

// ---------------------------------------------------------------------------------------------
// Reading

NaSettingsFile::LoadResult NaSettingsFile::load(const QString& path, NaAppSettings& s,
                                                bool versionChanged, QString* why) {
    // A missing file is not an error: two panel states get fixed values, the rest of s stays as
    // the caller passed it, and why is not written. For Unreadable, why receives the reason if the
    // caller gave a pointer, and s is not touched.
    QFile f(path);
    if (!f.exists()) {
        s.windows.setupMaterialExpanded = false;
        s.windows.fullAnimationExpanded = true;
        return LoadResult::NoFile;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = f.errorString();
        return LoadResult::Unreadable;
    }
    QDomDocument doc;
    // The whole file is parsed before apply sees it, so a file that breaks off halfway cannot
    // leave the settings half changed.
    if (!parse(f, doc)) {
        if (why) *why = QStringLiteral("ファイルが壊れています。");
        return LoadResult::Unreadable;
    }
    apply(doc, s, versionChanged);
    return LoadResult::Loaded;
}

// Returns an empty string when nothing speaks against writing the path, otherwise the system's
// text for the reason. Nothing is created or changed, so the answer describes only the moment of
// the call, and a later save can still fail.
QString NaSettingsFile::cannotKeep(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (::stat(file.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return qt_error_string(EISDIR);
        // AT_EACCESS checks with the effective user and group, the ones that count when a file is
        // really opened; the default would use the real ones. A file that does not exist yet skips
        // this block, and the folder alone decides.
        if (::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) != 0)
            return qt_error_string(errno);
    }
    // The writer makes the folders that are missing and its temporary beside the file: the
    // nearest one that exists must take them.
    QByteArray folder = file;
    for (;;) {
        // Each round cuts one component from the path: "/a/b/c.xml" gives "/a/b", then "/a", then
        // "/". A slash in first place is kept, as the root would otherwise become an empty name. A
        // relative path without a slash ends at the current folder.
        const qsizetype slash = folder.lastIndexOf('/');
        if (slash < 0) {
            folder = QByteArrayLiteral(".");
        } else {
            folder.truncate(slash > 0 ? slash : 1);
        }
        if (::stat(folder.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return qt_error_string(ENOTDIR);
            // Making an entry in a folder takes both write and search permission, so write
            // permission alone is not enough.
            if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
                return qt_error_string(errno);
            return QString();
        }
        // The search goes on upwards only if the folder is missing or a part of its path is not a
        // folder. In the second case a later round reaches the part that is a plain file and
        // reports ENOTDIR above. Other errors, such as a folder that may not be searched, are the
        // answer themselves.
        if (errno != ENOENT && errno != ENOTDIR) return qt_error_string(errno);
        // Both names would come out of the cut unchanged, so without this stop the loop would
        // never end.
        if (folder == "/" || folder == ".") return QString();
    }
}

namespace {

// The real file is about 230 elements, 7 deep. A file far beyond that is not one we wrote: it
// counts as broken before it can hold the start-up (the DOM's own parser takes time quadratic in
// the depth) or fill the memory.
constexpr int kMaxDepth = 16;
// Counts elements, attributes and pieces of text together, not elements alone.
constexpr int kMaxNodes = 20000;

// The ID of a CameraWindowState element as the reader takes it (0: the entry is skipped).
int cameraEntryId(const QDomElement& entry) {
    // Takes the first ID child, as apply does, so both judge an entry by the same number.
    const QDomElement id = entry.firstChildElement(QStringLiteral("ID"));
    return id.isNull() ? 0 : NaSettingsFile::toInt(id.text());
}

}  // namespace

// Builds the DOM by hand from stream tokens, so that the limits apply while the file is read and
// not after it is in memory. current is the node that receives the next child: a start tag moves
// it down and an end tag moves it back to the parent. Returns false for malformed XML, too much
// depth or too many nodes; doc may then hold a partial tree that must not be applied.
bool NaSettingsFile::parse(QIODevice& in, QDomDocument& doc) {
    doc = QDomDocument();
    QXmlStreamReader xml(&in);
    // Names are taken as written, prefix included, and an undeclared prefix is no error. The code
    // below therefore uses the qualified names throughout.
    xml.setNamespaceProcessing(false);
    QDomNode current;
    int depth = 0, nodes = 0;
    // Mini-view entries are many only in a damaged file: only those the reader can use are kept
    // (a non-zero ID, the last entry of each ID, no more than there can be mini views), so that
    // such a file neither fills the memory nor gets written back.
    struct KeptEntry {
        // The ID as toInt gives it, never 0 here, since such entries are dropped.
        int id;
        QDomElement element;
        int nodes;  // what the entry adds to the node count
    };
    // The first CameraWindows element directly under the root, null until it is met. apply reads
    // that same one, so a second element of this name gets no special treatment and counts towards
    // the limit like other content.
    QDomElement cameraList;
    std::vector<KeptEntry> keptCameras;
    // The node count just before the current entry's start tag. A dropped entry sets the count
    // back to it, so that thousands of useless entries cannot use up the limit and make the file
    // count as broken.
    int nodesBeforeEntry = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                // Both counters rise before the element is created, so the limit holds before
                // memory is spent on it. Depth 16 is still accepted, and 17 ends the parse.
                if (++depth > kMaxDepth || ++nodes > kMaxNodes) return false;
                QDomElement e = doc.createElement(xml.qualifiedName().toString());
                // The document exists from its first node on (a new one is null until then).
                if (depth == 1) current = doc;
                const QXmlStreamAttributes attrs = xml.attributes();
                // Attributes count as nodes too; otherwise one element with a huge number of them
                // would pass the limit.
                nodes += int(attrs.size());
                if (nodes > kMaxNodes) return false;
                for (const QXmlStreamAttribute& a : attrs)
                    e.setAttribute(a.qualifiedName().toString(), a.value().toString());
                // A mini-view entry is judged when it is complete (its ID decides).
                if (!cameraList.isNull() && current == cameraList &&
                    e.tagName() == QLatin1String("CameraWindowState"))
                    nodesBeforeEntry = nodes - 1 - int(attrs.size());
                current.appendChild(e);
                // Set only after the element has been appended, and compared by node identity from
                // here on, so an element of the same name elsewhere is not taken for the list.
                if (depth == 2 && e.tagName() == QLatin1String("CameraWindows") &&
                    cameraList.isNull())
                    cameraList = e;
                current = e;
                break;
            }
            case QXmlStreamReader::EndElement: {
                // The element that ends is the one current points to, as the reader reports tags
                // that do not match as an error. Its text and children are complete here, which is
                // why the decisions on entries are made at the end tag.
                --depth;
                QDomElement done = current.toElement();
                QDomNode parent = done.parentNode();
                // The first ID of an entry decides at once whether the rest of it is needed: a
                // file of many entries is then read through without building them.
                if (!cameraList.isNull() && done.tagName() == QLatin1String("ID") &&
                    parent.parentNode() == cameraList &&
                    parent.toElement().tagName() == QLatin1String("CameraWindowState") &&
                    parent.firstChildElement(QStringLiteral("ID")) == done) {
                    const int id = toInt(done.text());
                    // An ID that is already kept has to be read to its end even when the list is
                    // full, because it will replace the earlier entry and not add one.
                    const bool known = std::any_of(keptCameras.begin(), keptCameras.end(),
                                                   [&](const KeptEntry& k) { return k.id == id; });
                    if (id == 0 || (!known && keptCameras.size() >=
                                                  std::size_t(NaSettingsRange::MiniViewMax))) {
                        // The unfinished entry leaves the tree together with what was read of it,
                        // and its nodes leave the count.
                        cameraList.removeChild(parent);
                        nodes = nodesBeforeEntry;
                        // Reads on to the end tag of the entry without building anything. inner
                        // starts at 1 for the entry, which is still open, and reaches 0 at its end
                        // tag. depth is kept up to date meanwhile, so it stands at the level of
                        // the list afterwards and the nesting limit also holds inside skipped
                        // content. If the input breaks off here, the error test at the end of the
                        // method catches it.
                        for (int inner = 1; inner > 0 && !xml.atEnd();) {
                            const QXmlStreamReader::TokenType t = xml.readNext();
                            if (t == QXmlStreamReader::StartElement) {
                                if (++depth > kMaxDepth) return false;
                                ++inner;
                            } else if (t == QXmlStreamReader::EndElement) {
                                --depth;
                                --inner;
                            }
                        }
                        // The entry's end tag has been consumed, so the list is the open element
                        // again. The break leaves the switch and skips the normal end-tag steps,
                        // which would work with the removed node.
                        current = cameraList;
                        break;
                    }
                }
                if (!cameraList.isNull() && parent == cameraList &&
                    done.tagName() == QLatin1String("CameraWindowState")) {
                    // Keep the entry, let it replace the earlier one of its pane, or drop it.
                    const int entryNodes = nodes - nodesBeforeEntry;
                    // The entry's nodes are taken off first and added again only in the branches
                    // that keep it, so the branch that drops it needs no correction of its own.
                    nodes = nodesBeforeEntry;
                    const int id = cameraEntryId(done);
                    auto same = std::find_if(keptCameras.begin(), keptCameras.end(),
                                             [&](const KeptEntry& k) { return k.id == id; });
                    if (id != 0 && same != keptCameras.end()) {
                        // The newer entry takes the place of the older one, so the order in the
                        // list is that of first appearance: the IDs 1, 2, 1 leave the second entry
                        // of pane 1, followed by pane 2.
                        cameraList.removeChild(done);
                        cameraList.replaceChild(done, same->element);
                        // The count still includes the older entry, so only the difference is
                        // added: a new entry of 12 nodes in place of one of 10 adds 2.
                        nodes += entryNodes - same->nodes;
                        *same = {id, done, entryNodes};
                    } else if (id != 0 &&
                               keptCameras.size() < std::size_t(NaSettingsRange::MiniViewMax)) {
                        nodes += entryNodes;
                        keptCameras.push_back({id, done, entryNodes});
                    } else {
                        // Reached by an entry that has no ID element at all, since nothing before
                        // its end tag could reject it.
                        cameraList.removeChild(done);
                    }
                }
                current = parent;
                break;
            }
            case QXmlStreamReader::Characters:
                // Blanks between tags are only layout and would use up the node limit. Blanks
                // inside CDATA were put there on purpose and are kept.
                if (xml.isWhitespace() && !xml.isCDATA()) break;
                if (++nodes > kMaxNodes) return false;
                // One element may receive several text nodes, for instance around a comment. The
                // text() call used by the readers joins them again.
                current.appendChild(doc.createTextNode(xml.text().toString()));
                break;
            default:
                break;  // declaration, comments, processing instructions, DTD
        }
    }
    // The loop also ends on a reader error, such as a file that is cut off, so the tree may look
    // usable without being complete.
    if (xml.hasError()) return false;
    return !doc.documentElement().isNull();
}

// Copies the document into s on top of what s already holds. As a rule a missing element leaves
// its value alone; where an element is present but lacks a part, some values get a fixed default
// instead, and those cases are the ones to watch when changing this method. Numbers are brought
// into range here, so the limits for each value stand next to its element name.
void NaSettingsFile::apply(const QDomDocument& doc, NaAppSettings& s, bool versionChanged) {
    const QDomElement root = doc.documentElement();
    if (root.isNull()) return;

    // Window states.
    if (QDomElement e = child(root, "SaveState"); !e.isNull()) {
        QDomElement p = child(e, "Preview");
        if (!p.isNull()) s.document.savePreview = attrFlag(p, "save", false);
    }
    if (QDomElement e = child(root, "RenderingWindowState"); !e.isNull()) {
        s.windows.renderWindowShown = attrFlag(e, "show", false);
        const QString type = e.attribute(QStringLiteral("type"));
        QDomElement pos = child(e, "Position");
        // A rectangle counts only with the type "default" and a Position element. A missing type,
        // another type or a missing Position means maximized, and the earlier rectangle then stays
        // in s unchanged.
        if (type == QLatin1String("default") && !pos.isNull()) {
            s.windows.renderWindowMaximized = false;
            s.windows.hasRenderWindowRect = true;
            // A missing right or bottom edge gives the default size from the left or top edge,
            // which may be any int: the sum is taken in 64 bits and clamped.
            auto coord = [&](const char* n, int from, int extent) {
                if (pos.hasAttribute(QLatin1String(n)))
                    return toInt(pos.attribute(QLatin1String(n)));
                return static_cast<int>(std::clamp<long long>(static_cast<long long>(from) + extent,
                                                              std::numeric_limits<int>::min(),
                                                              kIntMax));
            };
            // Left and top have to be read first, because right and bottom are derived from them
            // when absent: left="100" without right gives 420, and top="50" without bottom gives
            // 290.
            s.windows.renderLeft = coord("left", 0, 0);
            s.windows.renderTop = coord("top", 0, 0);
            s.windows.renderRight = coord("right", s.windows.renderLeft, 320);
            s.windows.renderBottom = coord("bottom", s.windows.renderTop, 240);
        } else {
            s.windows.renderWindowMaximized = true;
        }
    }
    if (QDomElement e = child(root, "MaterialListWindowState"); !e.isNull())
        s.windows.materialListPreview = attrFlag(e, "previewMode", true);
    if (QDomElement e = child(root, "SetupMaterialWindowState"); !e.isNull())
        s.windows.setupMaterialExpanded = attrFlag(e, "expand", false);
    if (QDomElement e = child(root, "FullAnimationWindowState"); !e.isNull())
        s.windows.fullAnimationExpanded = attrFlag(e, "expand", false);
    // Comes after the three window elements so that it overrides what they said; before them, the
    // file would win again.
    if (versionChanged) {
        s.windows.materialListPreview = true;
        s.windows.setupMaterialExpanded = false;
        s.windows.fullAnimationExpanded = true;
    }

    // Mini views.
    if (QDomElement cw = child(root, "CameraWindows"); !cw.isNull()) {
        // The list is emptied only if the element exists. An empty CameraWindows therefore clears
        // the mini views, while a file without the element leaves the list as it was.
        s.cameraWindows.clear();
        for (QDomElement e = cw.firstChildElement(QStringLiteral("CameraWindowState")); !e.isNull();
             e = e.nextSiblingElement(QStringLiteral("CameraWindowState"))) {
            QDomElement idE = child(e, "ID");
            const int rel = idE.isNull() ? 0 : toInt(idE.text());
            if (rel == 0) continue;
            NaCameraWindowState c;
            // The sum is formed in unsigned arithmetic, which wraps where int would overflow, and
            // build subtracts the same base. An ID of 1 stands for pane 0x0FFFFC17. A change of
            // the base would make existing files refer to other panes.
            c.paneId = static_cast<int>(static_cast<std::uint32_t>(rel) + kCameraIdBase);
            // Entries are applied in order, so a later entry of the same pane wins. No more
            // panes than the most mini views there can be are kept.
            auto same =
                std::find_if(s.cameraWindows.begin(), s.cameraWindows.end(),
                             [&](const NaCameraWindowState& k) { return k.paneId == c.paneId; });
            if (same == s.cameraWindows.end() &&
                s.cameraWindows.size() >= std::size_t(NaSettingsRange::MiniViewMax))
                continue;
            // A missing EyeDirection keeps the default of a new state object. One that is present
            // but lacks a coordinate gets 0 for it.
            if (QDomElement d = child(e, "EyeDirection"); !d.isNull()) {
                NaSettingsPoint p;
                readPoint(d, p, {0, 0, 0});
                c.eyeDirection[0] = p.x;
                c.eyeDirection[1] = p.y;
                c.eyeDirection[2] = p.z;
            }
            QDomElement w = child(e, "WireFrame");
            // The three flags differ when absent: selection drawing is on, wire frame and
            // perspective are off. The entry starts from a new object, so nothing comes over from
            // an earlier entry of the same pane.
            c.wireFrame = !w.isNull() && flagText(w);
            QDomElement ds = child(e, "DrawSelection");
            c.drawSelection = ds.isNull() || flagText(ds);
            QDomElement pe = child(e, "Perspective");
            c.perspective = !pe.isNull() && flagText(pe);
            if (same != s.cameraWindows.end())
                *same = c;
            else
                s.cameraWindows.push_back(c);
        }
    }

    // Display.
    if (QDomElement d = child(root, "DrawingSetting"); !d.isNull()) {
        NaDisplaySettings& v = s.display;
        readFlag(d, "DrawBackFace", v.drawBackFace);
        readFlag(d, "WireFrame", v.wireFrame);
        readFlag(d, "DrawFigureDirection", v.drawFigureDirection);
        readFlag(d, "DrawTransparency", v.drawTransparency);
        readFlag(d, "DrawTexture", v.drawTexture);
        if (QDomElement bg = child(d, "Background"); !bg.isNull()) {
            if (QDomElement c = child(bg, "Color"); !c.isNull()) {
                const char* names[3] = {"red", "green", "blue"};
                for (int i = 0; i < 3; ++i) {
                    // The components are 0..255 in the file and 0..1 in memory: 51 becomes 0.2. If
                    // Color is present, a missing or infinite component is 0 and does not keep the
                    // current value.
                    const double x = c.hasAttribute(QLatin1String(names[i]))
                                         ? toReal(c.attribute(QLatin1String(names[i])))
                                         : 0.0;
                    v.backgroundColor[i] = static_cast<float>(
                        std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 255.0) / 255.0);
                }
            }
            readFlag(bg, "DrawImage", v.drawBackgroundImage);
            readFlag(bg, "FitImage", v.fitBackgroundImage);
        }
        readFlag(d, "DrawCoordSystem", v.drawCoordSystem);
        readFlag(d, "Draw3DCursor", v.draw3DCursor);
        readFlag(d, "DrawDrawingPlane", v.drawDrawingPlane);
        if (QDomElement p = child(d, "Perspective"); !p.isNull()) {
            // Without the valid attribute perspective is switched off, whereas a missing Angle
            // keeps the current angle.
            v.perspective = attrFlag(p, "valid", false);
            readReal(p, "Angle", v.perspectiveAngle, 1.0, 179.0);
        }
        if (QDomElement m = child(d, "ViewMode"); !m.isNull()) {
            const int mode = toInt(m.text());
            // A mode outside 1..4 is ignored and not clamped, because the nearest number would be
            // a different mode and not a close match. Text without digits is 0 and is ignored too.
            if (mode >= 1 && mode <= 4) v.viewMode = mode;
        }
        readFlag(d, "DrawRenderingRect", v.drawRenderingRect);
        readFlag(d, "FixCurrentEyePosition", v.fixCurrentEyePosition);
        if (QDomElement im = child(d, "ImplicitSurface"); !im.isNull()) {
            // The attribute is tested first so that an element without it keeps the current state.
            // The fallback passed to attrFlag is therefore never used here.
            if (im.hasAttribute(QStringLiteral("show")))
                v.showImplicitSurface = attrFlag(im, "show", true);
            readFlag(im, "PhongShading", s.document.phongShading);
            readFlag(im, "Specular", s.document.specular);
            readReal(im, "VoxelSize", s.document.voxelSize, 0.001, 1e6);
        }
    }

    // Editing.
    if (QDomElement d = child(root, "EditSetting"); !d.isNull()) {
        NaViewEditSettings& v = s.edit;
        NaApplicationPrefs& a = s.app;
        // IndicateDirection without attributes gives the direction (0, 0, 1), so it does not
        // become a zero vector.
        if (QDomElement m = child(d, "MoveDirectionByMouse"); !m.isNull()) {
            readInt(m, "Mode", v.moveMode, 0, NaSettingsRange::MoveModeMax);
            if (QDomElement e = child(m, "IndicateDirection"); !e.isNull())
                readPoint(e, v.moveIndicateDirection, {0, 0, 1});
            // The two ends have different defaults, so that Start and End without coordinates
            // still span an axis, 10 long along z, and not a single point.
            if (QDomElement pv = child(m, "ArroundPivot"); !pv.isNull()) {
                if (QDomElement e = child(pv, "Start"); !e.isNull())
                    readPoint(e, v.pivotStart, {0, 0, 0});
                if (QDomElement e = child(pv, "End"); !e.isNull())
                    readPoint(e, v.pivotEnd, {0, 0, 10});
            }
            if (QDomElement e = child(m, "ArroundPoint"); !e.isNull())
                readPoint(e, v.pivotPoint, {0, 0, 0});
            if (QDomElement e = child(m, "RestrictLength"); !e.isNull()) {
                v.restrictLength = attrFlag(e, "valid", false);
                const double len = toReal(e.text());
                // Zero, negative and infinite lengths keep the current one. The valid attribute
                // has been taken over by then, so the restriction can be switched even if its
                // length is unusable.
                if (std::isfinite(len) && len > 0) v.restrictLengthValue = len;
            }
        }
        if (QDomElement r = child(d, "RotateDirectionByMouse"); !r.isNull()) {
            readInt(r, "Mode", v.rotateMode, 0, NaSettingsRange::RotateModeMax);
            if (QDomElement e = child(r, "IndicateDirection"); !e.isNull())
                readPoint(e, v.rotateIndicateDirection, {0, 0, 1});
            if (QDomElement e = child(r, "RestrictAngle"); !e.isNull()) {
                v.restrictAngle = attrFlag(e, "valid", false);
                const double ang = toReal(e.text());
                // An angle above 360 is cut to 360, while one that is not positive is ignored and
                // the current one stays.
                if (std::isfinite(ang) && ang > 0) v.restrictAngleValue = std::min(ang, 360.0);
            }
        }
        if (QDomElement p = child(d, "PositionByMouse"); !p.isNull()) {
            if (QDomElement fig = child(p, "Figure"); !fig.isNull()) {
                // valid is handed down the chain: a DPlane without the attribute takes the state
                // of Figure, and a TDCursor without it takes that of the last element read before
                // it. Figure "true", DPlane "false" and a TDCursor without the attribute give
                // true, false, false. Without Figure, the other two are not read at all.
                bool valid = attrFlag(fig, "valid", false);
                v.positionOnFigure = valid;
                v.positionOnFigureOption = clampInt(toInt(fig.text()), 0, 15);
                if (QDomElement e = child(p, "DPlane"); !e.isNull()) {
                    valid = attrFlag(e, "valid", valid);
                    v.positionOnPlane = valid;
                    v.positionOnPlaneOption = clampInt(toInt(e.text()), 0, 15);
                }
                if (QDomElement e = child(p, "TDCursor"); !e.isNull()) {
                    valid = attrFlag(e, "valid", valid);
                    v.positionOnCursor = valid;
                    v.positionOnCursorOption = clampInt(toInt(e.text()), 0, 15);
                }
            }
        }
        if (QDomElement g = child(d, "DrawingPlane"); !g.isNull()) {
            if (QDomElement e = child(g, "GridSize"); !e.isNull()) {
                const double sz = toReal(e.text());
                // A grid size has to be positive; 0 or less keeps the current size. The number of
                // grid lines below is clamped instead.
                if (std::isfinite(sz) && sz > 0) v.gridSize = sz;
            }
            readInt(g, "GridNumber", v.gridNumber, 1, 10000);
        }
        if (QDomElement l = child(d, "EdittingLight"); !l.isNull()) {
            readFlag(l, "Rotation", v.editLightRotation);
            if (QDomElement e = child(l, "Direction"); !e.isNull()) {
                auto ang = [&](const char* n, double fb) {
                    // If Direction is present, a missing or infinite angle takes the default given
                    // here, -45 for rotateY and 0 for rotateZ, and not the current angle.
                    if (!e.hasAttribute(QLatin1String(n))) return fb;
                    const double x = toReal(e.attribute(QLatin1String(n)));
                    return std::isfinite(x) ? std::clamp(x, -360.0, 360.0) : fb;
                };
                v.editLightRotateY = ang("rotateY", -45);
                v.editLightRotateZ = ang("rotateZ", 0);
            }
        }
        if (QDomElement e = child(d, "DrawAllAtOnce"); !e.isNull()) {
            if (e.hasAttribute(QStringLiteral("valid")))
                v.synchronousDrawing = attrFlag(e, "valid", true);
            readInt(e, "DrawingNumberAtOnce", v.elementsPerPass, 1, kIntMax);
        }
        if (QDomElement e = child(d, "Point"); !e.isNull()) {
            readInt(e, "Size", a.pointSize, 1, NaSettingsRange::PointSizeMax);
            readFlag(e, "Rect", a.pointRect);
        }
        if (QDomElement e = child(d, "Arc"); !e.isNull())
            readInt(e, "DivAngle", a.arcDivAngle, 1, 180);
        // Read after Arc, so it wins when a file holds both; build writes only Arc. The value may
        // be a fraction, which the cast cuts off, and it is limited to 0..360 beforehand because
        // converting a double outside the range of int is undefined. clampArcAngle has the last
        // word.
        if (QDomElement e = child(d, "ArcMaxDivAngle"); !e.isNull()) {
            double x = toReal(e.text());
            if (!std::isfinite(x)) x = 0;
            a.arcDivAngle =
                NaSettingsRange::clampArcAngle(static_cast<int>(std::clamp(x, 0.0, 360.0)));
        }
        if (QDomElement e = child(d, "ControlPoint"); !e.isNull()) {
            readInt(e, "Size", v.controlPointSize, 1, NaSettingsRange::ControlPointSizeMax);
            readFlag(e, "Cube", a.controlPointCube);
            readFlag(e, "ThisSide", a.controlPointThisSide);
        }
        readFlag(d, "JointThisSide", a.jointThisSide);
        // DoubleBuffer is written for the record but applied only at start-up, before any view.
        readFlag(d, "DrawFigureUpdateAfterMoving", a.updateAfterMoving);
        if (QDomElement i3 = child(d, "Initial3DData"); !i3.isNull()) {
            if (QDomElement cp = child(i3, "CursorPosition"); !cp.isNull()) {
                // readFloat3 ignores a null element, so Center and Size need no test of their own
                // and can be given separately.
                readFloat3(child(cp, "Center"), a.cursorCenter);
                readFloat3(child(cp, "Size"), a.cursorSize);
            }
            if (QDomElement da = child(i3, "DrawingArea"); !da.isNull()) {
                readFloat3(child(da, "Minimal"), a.drawingAreaMin);
                readFloat3(child(da, "Maximal"), a.drawingAreaMax);
            }
        }
        if (QDomElement c = child(d, "ColorSetting"); !c.isNull()) {
            // Components that are absent count as 0 in this group, in contrast to the 255 used for
            // the render colours below. A colour whose element is missing stays as it is.
            readColor(child(c, "Selection"), v.selectionColor, 0);
            readColor(child(c, "PartSelectionColor"), v.partSelectionColor, 0);
            readColor(child(c, "ControlPoint"), v.controlPointColor, 0);
            readColor(child(c, "SelectedControlPoint"), v.selectedControlPointColor, 0);
            readColor(child(c, "FigureFrame"), v.figureFrameColor, 0);
            readColor(child(c, "RenderingRectangleColor"), v.renderingRectColor, 0);
            if (QDomElement cs = child(c, "CoordinateSystem"); !cs.isNull()) {
                readColor(child(cs, "X"), a.axisColorX, 0);
                readColor(child(cs, "Y"), a.axisColorY, 0);
                readColor(child(cs, "Z"), a.axisColorZ, 0);
            }
            readColor(child(c, "Joint"), a.jointColor, 0);
            readColor(child(c, "ControlPointAnimation"), a.animatedControlPointColor, 0);
            readColor(child(c, "DrawingPlane"), a.drawingPlaneColor, 0);
        }
        if (QDomElement e = child(d, "AutoSave"); !e.isNull()) {
            if (e.hasAttribute(QStringLiteral("valid"))) a.autoSave = attrFlag(e, "valid", true);
            readInt(e, "TimeInterval", a.autoSaveInterval, 1, 10000);
            readInt(e, "FileNumber", a.autoSaveFileCount, 1, 1000);
        }
        if (QDomElement e = child(d, "CommandHistory"); !e.isNull()) {
            s.document.historyUnlimited = attrFlag(e, "infinite", true);
            // Set before the read, because readInt leaves the value alone when MaxNumber is
            // missing: an element without it then means 20 and not the current number. A missing
            // CommandHistory changes neither value.
            s.document.historyMax = 20;
            readInt(e, "MaxNumber", s.document.historyMax, 1, kIntMax);
        }
        if (QDomElement e = child(d, "CameraWindow"); !e.isNull()) {
            // The same pattern as for the history: the default is in place first, so a
            // CameraWindow without MaxNumber gives 5.
            v.miniViewCount = 5;
            readInt(e, "MaxNumber", v.miniViewCount, 1, NaSettingsRange::MiniViewMax);
        }
    }

    // Render settings.
    if (QDomElement rs = child(root, "RenderingSetting"); !rs.isNull()) {
        NaRenderPrefs& r = s.render;
        // For render options a missing valid attribute keeps the current state, unlike the plain
        // attrFlag calls above, where it mostly means false. The test for the attribute makes that
        // difference.
        auto validAttr = [](const QDomElement& e, bool& out) {
            if (!e.isNull() && e.hasAttribute(QStringLiteral("valid")))
                out = attrFlag(e, "valid", out);
        };
        if (QDomElement light = child(rs, "Light"); !light.isNull()) {
            if (QDomElement el = child(light, "EdittingLight"); !el.isNull()) {
                validAttr(el, r.editingLight);
                readReal(el, "Strength", r.editingLightStrength, 0, 1e6);
            }
            if (QDomElement am = child(light, "Ambient"); !am.isNull()) {
                // A missing component is full intensity here: an element without attributes reads
                // as white.
                readColor(child(am, "Color"), r.ambientColor, 255);
                readReal(am, "Strength", r.ambientStrength, 0, 1e6);
            }
        }
        if (QDomElement env = child(rs, "Environment"); !env.isNull()) {
            if (QDomElement bg = child(env, "Background"); !bg.isNull()) {
                readColor(child(bg, "Color"), r.backgroundColor, 255);
                readFlag(bg, "InterpolateImage", r.interpolateImage);
            }
            if (QDomElement e = child(env, "Fog"); !e.isNull()) {
                validAttr(e, r.fog);
                readReal(e, "Strength", r.fogStrength, 0, 1e6);
            }
            if (QDomElement e = child(env, "Antialiasing"); !e.isNull()) {
                validAttr(e, r.antialiasing);
                readInt(e, "Level", r.antialiasingLevel, 0, 10);
                readReal(e, "Threshold", r.antialiasingThreshold, 0, 1e6);
            }
            readInt(env, "ThreadNum", r.threadNum, 1, NaSettingsRange::ThreadNumMax);
            if (QDomElement e = child(env, "DepthOfField"); !e.isNull()) {
                validAttr(e, r.depthOfField);
                readReal(e, "Strength", r.depthOfFieldStrength, 0, 1e6);
                // The lowest level here is 1, while the other levels in this section start at 0.
                readInt(e, "Level", r.depthOfFieldLevel, 1, 10);
                readReal(e, "Threshold", r.depthOfFieldThreshold, 0, 1e6);
            }
            if (QDomElement rt = child(env, "ReflectionAndTransparency"); !rt.isNull()) {
                readInt(rt, "Level", r.reflectionLevel, 0, 100);
                readFlag(rt, "ChangeFromBack", r.changeFromBack);
                if (QDomElement ro = child(rt, "Roughness"); !ro.isNull()) {
                    if (QDomElement e = child(ro, "Reflection"); !e.isNull()) {
                        validAttr(e, r.roughReflection);
                        readInt(e, "Level", r.roughReflectionLevel, 0, 10);
                    }
                    if (QDomElement e = child(ro, "Transparency"); !e.isNull()) {
                        validAttr(e, r.roughTransparency);
                        readInt(e, "Level", r.roughTransparencyLevel, 0, 10);
                    }
                }
                if (QDomElement e = child(rt, "Shadow"); !e.isNull()) {
                    validAttr(e, r.shadow);
                    readFlag(e, "Opacity", r.shadowOpacity);
                }
                if (QDomElement e = child(rt, "ChangeTransparency"); !e.isNull()) {
                    validAttr(e, r.changeTransparency);
                    // The field is a float and readReal needs a double, hence the detour. If
                    // Strength is missing, the value returns unchanged, since float to double and
                    // back is exact.
                    double st = r.changeTransparencyStrength;
                    readReal(e, "Strength", st, 0, 1e6);
                    r.changeTransparencyStrength = static_cast<float>(st);
                }
            }
            readFlag(env, "PreserveAlpha", r.preserveAlpha);
            readFlag(env, "PreserveDepth", r.preserveDepth);
            if (QDomElement gi = child(env, "GrobalIllumination"); !gi.isNull()) {
                validAttr(gi, r.globalIllumination);
                if (QDomElement e = child(gi, "IrradianceThreshold"); !e.isNull()) {
                    // Read as a real number and then cut to an int, so "2.7" gives 2. The clamp
                    // comes before the cast to keep the conversion within the range of int.
                    const double x = toReal(e.text());
                    if (std::isfinite(x))
                        r.irradianceThreshold = static_cast<int>(std::clamp(x, 0.0, 1e6));
                }
                readFlag(gi, "OneLevelDistribution", r.oneLevelDistribution);
                if (QDomElement ph = child(gi, "Photon"); !ph.isNull()) {
                    readInt(ph, "Number", r.photonNumber, 1, 100000000);
                    readInt(ph, "BundleNumber", r.photonBundleNumber, 1, 100000);
                }
                readInt(gi, "IrradianceCacheSize", r.irradianceCacheSize, 1, 100000000);
                if (QDomElement sh = child(gi, "Shadow"); !sh.isNull()) {
                    if (QDomElement e = child(sh, "SimpleCalculation"); !e.isNull()) {
                        validAttr(e, r.simpleShadowCalculation);
                        readFlag(e, "NormalDirectIllumination", r.normalDirectIllumination);
                    }
                }
                if (QDomElement e = child(gi, "IndirectLightPower"); !e.isNull()) {
                    const double x = toReal(e.text());
                    if (std::isfinite(x))
                        r.indirectLightPower = static_cast<float>(std::clamp(x, 0.0, 1e6));
                }
                if (QDomElement e = child(gi, "Caustics"); !e.isNull()) {
                    validAttr(e, r.caustics);
                    if (QDomElement p = child(e, "Precision"); !p.isNull()) {
                        const int v = toInt(p.text());
                        // Not a plain clamp, because negative numbers go to the top: 0 gives 1, 5
                        // stays 5, 12 gives 10, and so does -3. Text without digits counts as 0
                        // and gives 1.
                        r.causticsPrecision = v == 0 ? 1 : (v > 9 || v < 0) ? 10 : v;
                    }
                }
                readFlag(gi, "AddAmbientLight", r.addAmbientLight);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

QByteArray NaSettingsFile::build(const NaAppSettings& s) {
    // Builds the whole tree from s and serialises it at the end; s is only read. The order of the
    // add calls is the order in the file. Each value needs a counterpart in apply under the same
    // parent and name, or it is written but not restored. The root node lives on the stack and
    // owns the rest, so no handle may outlive this method.
    XDoc doc;
    XNode rootNode;
    rootNode.name = QStringLiteral("ApplicationState");
    XElem root(&rootNode);

    {
        XElem ss = add(doc, root, "SaveState");
        add(doc, ss, "Preview").setAttribute(QStringLiteral("save"), flag(s.document.savePreview));
    }
    {
        XElem rw = add(doc, root, "RenderingWindowState");
        rw.setAttribute(QStringLiteral("show"), flag(s.windows.renderWindowShown));
        rw.setAttribute(QStringLiteral("type"), s.windows.renderWindowMaximized
                                                    ? QStringLiteral("maximized")
                                                    : QStringLiteral("default"));
        // Position is left out when maximized, and apply then does not touch the rectangle.
        if (!s.windows.renderWindowMaximized) {
            XElem p = add(doc, rw, "Position");
            p.setAttribute(QStringLiteral("left"), fmtInt(s.windows.renderLeft));
            p.setAttribute(QStringLiteral("right"), fmtInt(s.windows.renderRight));
            p.setAttribute(QStringLiteral("top"), fmtInt(s.windows.renderTop));
            p.setAttribute(QStringLiteral("bottom"), fmtInt(s.windows.renderBottom));
        }
    }
    add(doc, root, "MaterialListWindowState")
        .setAttribute(QStringLiteral("previewMode"), flag(s.windows.materialListPreview));
    add(doc, root, "SetupMaterialWindowState")
        .setAttribute(QStringLiteral("expand"), flag(s.windows.setupMaterialExpanded));
    add(doc, root, "FullAnimationWindowState")
        .setAttribute(QStringLiteral("expand"), flag(s.windows.fullAnimationExpanded));
    // No element is written for an empty list, so loading such a file leaves the list in s as it
    // was. The cap below is the one apply and parse use.
    if (!s.cameraWindows.empty()) {
        XElem cw = add(doc, root, "CameraWindows");
        const std::size_t count =
            std::min(s.cameraWindows.size(), std::size_t(NaSettingsRange::MiniViewMax));
        for (std::size_t i = 0; i < count; ++i) {
            const NaCameraWindowState& c = s.cameraWindows[i];
            XElem e = add(doc, cw, "CameraWindowState");
            // The reverse of the sum in apply. The unsigned difference wraps for panes below the
            // base, and the cast makes it a negative ID: the pane just below the base is written
            // as -1 and comes back as the same pane.
            const auto rel =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(c.paneId) - kCameraIdBase);
            addText(doc, e, "ID", fmtInt(rel));
            XElem d = add(doc, e, "EyeDirection");
            setPointR8(d, {c.eyeDirection[0], c.eyeDirection[1], c.eyeDirection[2]});
            addText(doc, e, "WireFrame", flag(c.wireFrame));
            addText(doc, e, "DrawSelection", flag(c.drawSelection));
            addText(doc, e, "Perspective", flag(c.perspective));
        }
    }

    {
        const NaDisplaySettings& v = s.display;
        XElem d = add(doc, root, "DrawingSetting");
        addText(doc, d, "DrawBackFace", flag(v.drawBackFace));
        addText(doc, d, "WireFrame", flag(v.wireFrame));
        addText(doc, d, "DrawFigureDirection", flag(v.drawFigureDirection));
        addText(doc, d, "DrawTransparency", flag(v.drawTransparency));
        addText(doc, d, "DrawTexture", flag(v.drawTexture));
        XElem bg = add(doc, d, "Background");
        XElem c = add(doc, bg, "Color");
        const char* names[3] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i) {
            // The factor 256 together with the cut to int restores the number that apply divided
            // by 255: 128 / 255 * 256 is about 128.5 and gives 128. For 255 the product is 256,
            // which the clamp brings back to 255. A factor of 255 could land just below the whole
            // number and lose 1 at each save.
            const int comp = std::clamp(static_cast<int>(v.backgroundColor[i] * 256.0f), 0, 255);
            c.setAttribute(QLatin1String(names[i]), fmtInt(comp));
        }
        addText(doc, bg, "DrawImage", flag(v.drawBackgroundImage));
        addText(doc, bg, "FitImage", flag(v.fitBackgroundImage));
        addText(doc, d, "DrawCoordSystem", flag(v.drawCoordSystem));
        addText(doc, d, "Draw3DCursor", flag(v.draw3DCursor));
        addText(doc, d, "DrawDrawingPlane", flag(v.drawDrawingPlane));
        XElem p = add(doc, d, "Perspective");
        p.setAttribute(QStringLiteral("valid"), flag(v.perspective));
        // Six significant digits without trailing zeros, so 45 is written as "45" and not as
        // "45.000000".
        addText(doc, p, "Angle", QString::asprintf("%g", v.perspectiveAngle));
        addText(doc, d, "ViewMode", fmtInt(v.viewMode));
        addText(doc, d, "DrawRenderingRect", flag(v.drawRenderingRect));
        addText(doc, d, "FixCurrentEyePosition", flag(v.fixCurrentEyePosition));
        XElem im = add(doc, d, "ImplicitSurface");
        im.setAttribute(QStringLiteral("show"), flag(v.showImplicitSurface));
        addText(doc, im, "PhongShading", flag(s.document.phongShading));
        addText(doc, im, "Specular", flag(s.document.specular));
        addText(doc, im, "VoxelSize", fmtF(s.document.voxelSize));
    }

    {
        const NaViewEditSettings& v = s.edit;
        const NaApplicationPrefs& a = s.app;
        XElem d = add(doc, root, "EditSetting");
        XElem m = add(doc, d, "MoveDirectionByMouse");
        addText(doc, m, "Mode", fmtInt(v.moveMode));
        XElem e = add(doc, m, "IndicateDirection");
        setPointR8(e, v.moveIndicateDirection);
        XElem pv = add(doc, m, "ArroundPivot");
        // Assigning to e only points the handle at a new node. The element it stood for before
        // stays in the tree, complete.
        e = add(doc, pv, "Start");
        setPointR8(e, v.pivotStart);
        e = add(doc, pv, "End");
        setPointR8(e, v.pivotEnd);
        e = add(doc, m, "ArroundPoint");
        setPointR8(e, v.pivotPoint);
        // The number is the element's text and the switch its attribute, so both survive when the
        // restriction is off. RestrictAngle and the three position elements follow the same form.
        addText(doc, m, "RestrictLength", fmtF(v.restrictLengthValue))
            .setAttribute(QStringLiteral("valid"), flag(v.restrictLength));

        XElem r = add(doc, d, "RotateDirectionByMouse");
        addText(doc, r, "Mode", fmtInt(v.rotateMode));
        e = add(doc, r, "IndicateDirection");
        setPointR8(e, v.rotateIndicateDirection);
        addText(doc, r, "RestrictAngle", fmtF(v.restrictAngleValue))
            .setAttribute(QStringLiteral("valid"), flag(v.restrictAngle));

        XElem pm = add(doc, d, "PositionByMouse");
        // valid is written for each of the three elements, so the handing down in apply has no
        // effect on a file made here.
        addText(doc, pm, "Figure", fmtInt(v.positionOnFigureOption))
            .setAttribute(QStringLiteral("valid"), flag(v.positionOnFigure));
        addText(doc, pm, "DPlane", fmtInt(v.positionOnPlaneOption))
            .setAttribute(QStringLiteral("valid"), flag(v.positionOnPlane));
        addText(doc, pm, "TDCursor", fmtInt(v.positionOnCursorOption))
            .setAttribute(QStringLiteral("valid"), flag(v.positionOnCursor));

        XElem dp = add(doc, d, "DrawingPlane");
        addText(doc, dp, "GridSize", fmtF(v.gridSize));
        addText(doc, dp, "GridNumber", fmtInt(v.gridNumber));

        XElem el = add(doc, d, "EdittingLight");
        addText(doc, el, "Rotation", flag(v.editLightRotation));
        e = add(doc, el, "Direction");
        e.setAttribute(QStringLiteral("rotateY"), fmtR8(v.editLightRotateY));
        e.setAttribute(QStringLiteral("rotateZ"), fmtR8(v.editLightRotateZ));

        XElem da = add(doc, d, "DrawAllAtOnce");
        da.setAttribute(QStringLiteral("valid"), flag(v.synchronousDrawing));
        addText(doc, da, "DrawingNumberAtOnce", fmtInt(v.elementsPerPass));

        XElem pt = add(doc, d, "Point");
        addText(doc, pt, "Size", fmtInt(a.pointSize));
        addText(doc, pt, "Rect", flag(a.pointRect));
        XElem arc = add(doc, d, "Arc");
        addText(doc, arc, "DivAngle", fmtInt(a.arcDivAngle));
        XElem cp = add(doc, d, "ControlPoint");
        addText(doc, cp, "Size", fmtInt(v.controlPointSize));
        addText(doc, cp, "Cube", flag(a.controlPointCube));
        addText(doc, cp, "ThisSide", flag(a.controlPointThisSide));
        addText(doc, d, "JointThisSide", flag(a.jointThisSide));
        addText(doc, d, "DoubleBuffer", flag(a.doubleBuffer));
        addText(doc, d, "DrawFigureUpdateAfterMoving", flag(a.updateAfterMoving));

        XElem i3 = add(doc, d, "Initial3DData");
        XElem cur = add(doc, i3, "CursorPosition");
        e = add(doc, cur, "Center");
        // These vectors are floats, so they use the nine-digit form; the points above are doubles
        // and use seventeen digits.
        setPointR4(e, a.cursorCenter);
        e = add(doc, cur, "Size");
        setPointR4(e, a.cursorSize);
        XElem area = add(doc, i3, "DrawingArea");
        e = add(doc, area, "Minimal");
        setPointR4(e, a.drawingAreaMin);
        e = add(doc, area, "Maximal");
        setPointR4(e, a.drawingAreaMax);

        XElem cs = add(doc, d, "ColorSetting");
        // The parent is passed in because the axis colours go one level deeper, under
        // CoordinateSystem, while the others lie directly under ColorSetting.
        auto color = [&](XElem& parent, const char* name, std::uint32_t c) {
            XElem ce = add(doc, parent, name);
            setColor(ce, c);
        };
        color(cs, "Selection", v.selectionColor);
        color(cs, "PartSelectionColor", v.partSelectionColor);
        color(cs, "ControlPoint", v.controlPointColor);
        color(cs, "SelectedControlPoint", v.selectedControlPointColor);
        color(cs, "FigureFrame", v.figureFrameColor);
        color(cs, "RenderingRectangleColor", v.renderingRectColor);
        XElem axes = add(doc, cs, "CoordinateSystem");
        color(axes, "X", a.axisColorX);
        color(axes, "Y", a.axisColorY);
        color(axes, "Z", a.axisColorZ);
        color(cs, "Joint", a.jointColor);
        color(cs, "ControlPointAnimation", a.animatedControlPointColor);
        color(cs, "DrawingPlane", a.drawingPlaneColor);

        XElem as = add(doc, d, "AutoSave");
        as.setAttribute(QStringLiteral("valid"), flag(a.autoSave));
        addText(doc, as, "TimeInterval", fmtInt(a.autoSaveInterval));
        addText(doc, as, "FileNumber", fmtInt(a.autoSaveFileCount));
        XElem ch = add(doc, d, "CommandHistory");
        ch.setAttribute(QStringLiteral("infinite"), flag(s.document.historyUnlimited));
        addText(doc, ch, "MaxNumber", fmtInt(s.document.historyMax));
        XElem cw = add(doc, d, "CameraWindow");
        // The most mini views wanted, a setting of its own; the entries for the views themselves
        // are under CameraWindows at the root.
        addText(doc, cw, "MaxNumber", fmtInt(v.miniViewCount));
    }

    {
        const NaRenderPrefs& r = s.render;
        XElem rs = add(doc, root, "RenderingSetting");
        XElem light = add(doc, rs, "Light");
        XElem el = add(doc, light, "EdittingLight");
        el.setAttribute(QStringLiteral("valid"), flag(r.editingLight));
        addText(doc, el, "Strength", fmtF(r.editingLightStrength));
        XElem am = add(doc, light, "Ambient");
        // c is used again for the background colour below. setColor appends attributes, so the
        // handle has to move to a new node first.
        XElem c = add(doc, am, "Color");
        setColor(c, r.ambientColor);
        addText(doc, am, "Strength", fmtF(r.ambientStrength));

        XElem env = add(doc, rs, "Environment");
        XElem bg = add(doc, env, "Background");
        c = add(doc, bg, "Color");
        setColor(c, r.backgroundColor);
        addText(doc, bg, "InterpolateImage", flag(r.interpolateImage));
        XElem fog = add(doc, env, "Fog");
        fog.setAttribute(QStringLiteral("valid"), flag(r.fog));
        addText(doc, fog, "Strength", fmtF(r.fogStrength));
        XElem aa = add(doc, env, "Antialiasing");
        aa.setAttribute(QStringLiteral("valid"), flag(r.antialiasing));
        addText(doc, aa, "Level", fmtInt(r.antialiasingLevel));
        addText(doc, aa, "Threshold", fmtF(r.antialiasingThreshold));
        addText(doc, env, "ThreadNum", fmtInt(r.threadNum));
        XElem dof = add(doc, env, "DepthOfField");
        dof.setAttribute(QStringLiteral("valid"), flag(r.depthOfField));
        addText(doc, dof, "Strength", fmtF(r.depthOfFieldStrength));
        addText(doc, dof, "Level", fmtInt(r.depthOfFieldLevel));
        addText(doc, dof, "Threshold", fmtF(r.depthOfFieldThreshold));
        XElem rt = add(doc, env, "ReflectionAndTransparency");
        addText(doc, rt, "Level", fmtInt(r.reflectionLevel));
        addText(doc, rt, "ChangeFromBack", flag(r.changeFromBack));
        XElem ro = add(doc, rt, "Roughness");
        XElem rr = add(doc, ro, "Reflection");
        rr.setAttribute(QStringLiteral("valid"), flag(r.roughReflection));
        addText(doc, rr, "Level", fmtInt(r.roughReflectionLevel));
        XElem rtr = add(doc, ro, "Transparency");
        rtr.setAttribute(QStringLiteral("valid"), flag(r.roughTransparency));
        addText(doc, rtr, "Level", fmtInt(r.roughTransparencyLevel));
        XElem sh = add(doc, rt, "Shadow");
        sh.setAttribute(QStringLiteral("valid"), flag(r.shadow));
        addText(doc, sh, "Opacity", flag(r.shadowOpacity));
        XElem ct = add(doc, rt, "ChangeTransparency");
        ct.setAttribute(QStringLiteral("valid"), flag(r.changeTransparency));
        addText(doc, ct, "Strength", fmtF(r.changeTransparencyStrength));
        addText(doc, env, "PreserveAlpha", flag(r.preserveAlpha));
        addText(doc, env, "PreserveDepth", flag(r.preserveDepth));
        XElem gi = add(doc, env, "GrobalIllumination");
        gi.setAttribute(QStringLiteral("valid"), flag(r.globalIllumination));
        // Written as a whole number, although apply also accepts a fraction here.
        addText(doc, gi, "IrradianceThreshold", fmtInt(r.irradianceThreshold));
        addText(doc, gi, "OneLevelDistribution", flag(r.oneLevelDistribution));
        XElem ph = add(doc, gi, "Photon");
        addText(doc, ph, "Number", fmtInt(r.photonNumber));
        addText(doc, ph, "BundleNumber", fmtInt(r.photonBundleNumber));
        addText(doc, gi, "IrradianceCacheSize", fmtInt(r.irradianceCacheSize));
        XElem gsh = add(doc, gi, "Shadow");
        XElem sc = add(doc, gsh, "SimpleCalculation");
        sc.setAttribute(QStringLiteral("valid"), flag(r.simpleShadowCalculation));
        addText(doc, sc, "NormalDirectIllumination", flag(r.normalDirectIllumination));
        // Written with nine digits and not in the fixed form of the strengths above, so that a
        // small float power comes back exactly.
        addText(doc, gi, "IndirectLightPower", fmtR4(r.indirectLightPower));
        XElem ca = add(doc, gi, "Caustics");
        ca.setAttribute(QStringLiteral("valid"), flag(r.caustics));
        addText(doc, ca, "Precision", fmtInt(r.causticsPrecision));
        addText(doc, gi, "AddAmbientLight", flag(r.addAmbientLight));
    }
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Written by hand to give a declaration without an encoding. XML then means UTF-8, which is
    // what the stream writer puts into the byte array.
    w.writeProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\""));
    writeNode(w, rootNode);
    return out;
}

// The complete text exists in memory before the writer is called, so building it cannot leave a
// half-written file. The result is the writer's own, and a caller has to check it to learn of a
// failure.
bool NaSettingsFile::save(const QString& path, const NaAppSettings& settings) {
    return NaSafeFileWriter::writeWholeFile(path, build(settings));
}
