#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeSettings.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewManager;
class QWidget;
struct NaNativeReadTarget;

// The native document format as the application uses it: the settings the views, the render
// settings and the animation keep, the main view's picture as the preview, and the messages the
// user is given. Native files are read through the loading frame (NaLoadingFrame.h), where the
// native reader is one reader among the others.
class NaNativeFormat {
public:
    static NaNativeFormat& instance();

    // Writes the whole document to `path`, never harming the file there when it fails. False
    // with the message for the user. A private copy (an auto-save copy) replaces a link at `path`
    // rather than following it and is readable by the user alone.
    //
    // A document written to `path` (not a private copy) takes that file as its own: the file's
    // state as written goes into the document's stamp (CTalvixDoc::m_fileStamp).
    bool write(CTalvixDoc& document, const QString& path, QString& error,
               bool privateCopy = false);

    // Whether a save may replace the file at `path`. Where `path` is the document's own file and
    // something replaced or changed it since the document read or wrote it (another running
    // instance saved it, another program edited it), the user is asked whether to replace it
    // (No by default) and the answer is the result; otherwise true without a question.
    static bool mayReplace(CTalvixDoc& document, const QString& path, QWidget* parent);

    // The figures with what they need; false with the message to show. `privateCopy` as for
    // write() (the clipboard's documents).
    static bool writeFigures(CTalvixDoc& document, const std::vector<Na3DViewFigureBase*>& figures,
                             const std::wstring& path, QString& error, bool privateCopy = false);

    // Tells the user what a read found: the failure's message (none for a cancel), or the
    // plug-in keys it could not bind.
    static void report(const NaNativeReadResult& result, const NaNativeReadTarget& target,
                       QWidget* parent);

    // Everything the settings chunks carry, as it is in force now.
    static NaNativeSettings settingsSnapshot(CTalvixDoc& document, Na3DViewManager* manager);
    // After an open: the views, the render settings and the animation take the file's values.
    static void applyOpenedSettings(Na3DViewManager* manager, const NaNativeSettings& settings);

    // The view manager that is the document's view (null without views).
    static Na3DViewManager* managerOf(CTalvixDoc& document);

    // The key-frame window's settings travel in the animation chunk: the window installs how
    // they are read from it (for a save) and given to it (after an open). Without it the values
    // are kept as the last opened document brought them.
    struct AnimationSettingsLink {
        std::function<void(NaNativeSettings&)> collect;
        std::function<void(const NaNativeSettings&)> apply;
    };
    static AnimationSettingsLink& animationSettingsLink();
};
