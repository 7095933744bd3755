#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fileio/NaExchangeRead.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaExchangeAdditions;
class NaLoadMonitor;

struct NaIgesReadResult {
    // A broken or foreign file, or any other failure: the user's message; nothing was read.
    std::wstring message;
    // The read was stopped: nothing was read, and nothing is told.
    bool stopped = false;
    // What the read left out, by kind (naIgesLeftOutMessage); empty when it left nothing out.
    // Set beside the message of a file with nothing readable, never beside another failure.
    std::wstring note;

    bool ok() const { return message.empty() && !stopped; }
};

// Reads an IGES file (80-column records in the sections Start, Global, Directory Entry,
// Parameter Data and Terminate) held in `data`.
//
// Points, curves and surfaces become figures appended to `list` (trimmed surfaces with their
// trim curves, faces over planes (108) included); associativities (402) become groups, named
// after their labels without padding ("group_N" for a blank one), subfigure definitions (308)
// parts and their instances (408) part references; DE colour numbers become colour materials.
// Groups, parts and materials are kept in `additions`. Coordinates are taken as the file gives
// them, through the entities' transformation matrices (124). What is not read is counted by kind
// into the result's note.
//
// Every pointer and count is checked against the file: a file that breaks the format is refused
// with "ファイルが壊れているか、Igesファイルではありません。". On any failure or stop the figures
// appended here are taken out of `list` and deleted and `additions` is emptied.
NaIgesReadResult naReadIges(const QByteArray& data, NaExchangeAdditions& additions,
                            std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor);

// The words for an entity type in the note of what a read left out: its name and number,
// "平面（108）" ("エンティティ（NNN）" for a type without a name here).
std::wstring naIgesEntityKindName(int type);

// The note of the entities a read left out, by kind ("平面（108）" ...): a sentence for each of the
// ten most frequent kinds, "…N個は、読み込みませんでした。", then the rest summed; empty for none.
std::wstring naIgesLeftOutMessage(const std::vector<std::pair<std::wstring, int>>& kinds);

// The message of a file from which nothing could be read (its geometry only in entities that are
// not read, such as the solids and shells of a boundary representation). naReadIges gives it, with
// nothing read, when the file made no figure and no part.
std::wstring naIgesNothingReadableMessage();

// The loader's reader of ".igs" and ".iges" files: naReadIges, then, on the user-interface
// thread, the groups, parts and materials go into the document. Not `inserting` (an open): as
// naRead3dsFile, everything stays in the result's items for the caller to commit.
NaExchangeReadResult naReadIgesFile(CTalvixDoc& document, const QString& path,
                                    std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor,
                                    bool inserting = true);

// The parameter splitting of the format: fields separated by `parameterDelimiter` up to the first
// `recordDelimiter`, a Hollerith string nH taking exactly the n characters after the H (which
// may be delimiters) and keeping only them. Blanks stay in the fields. Returns whether the
// record delimiter was met.
bool naSplitIgesParameters(std::vector<std::string>& fields, const std::string& text,
                           char parameterDelimiter, char recordDelimiter);

// The numbers of fields: an integer (leading blanks skipped, reading stops at the first
// character that does not fit, an empty or non-numeric field is 0, held within the int range)
// and a real (the exponent letter may be E, e, D or d; an empty field is 0). A real whose
// magnitude does not fit a double is false.
int naIgesInteger(const std::string& field);
bool naIgesReal(double& value, const std::string& field);

std::wstring naIgesBrokenFileMessage();
