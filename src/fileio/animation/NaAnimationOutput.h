#pragma once

#include <string>

#include "fileio/animation/NaAviWriter.h"

class NaBmp;

// The output of a recorded animation: frames into one AVI file, or each frame into a numbered
// image file. The windows that record (the walk-through animation and the key-frame window)
// get each frame's picture themselves (a capture of the edit screen or a rendering) and hand it
// here.
class NaAnimationOutput {
public:
    // What writing a frame gives, as the recording windows report it.
    enum FrameResult : int {
        kWritten = 0,
        kRenderingStopped = 1,  // the rendering of the frame was stopped (no message)
        kCaptureFailed = 2,     // the edit screen could not be captured
        kWriteFailed = -1,      // the AVI frame or the image file could not be written
        kTooLarge = -3,         // the AVI file would pass its 1 GiB
    };

    struct Settings {
        std::wstring path;
        bool isAvi = true;
        double interval = 0.1;  // seconds per frame of the AVI stream
        int width = 320, height = 240;
    };

    // Starts a recording: creates the AVI file (false when it cannot be created); numbered
    // images need nothing here.
    bool open(const Settings& settings);
    bool isOpen() const { return m_open; }
    // Writes frame n (from 1; numbered images carry it in their names). `message` receives the
    // text to show for a failure.
    int writePicture(const NaBmp& picture, int n, std::wstring& message);
    // Ends the recording. An AVI file is completed and put in place; false (with `message`) when
    // that fails. Without an open recording: true.
    bool close(std::wstring& message);
    // Ends a recording that failed: an unfinished AVI file is removed.
    void abandon();

    const Settings& settings() const { return m_settings; }
    NaAviWriter& aviWriter() { return m_avi; }

    // The texts of the failures that are not the file's own (a failed write is told in the words
    // of every writer, foundation/NaWriteFailureMessage.h).
    static const wchar_t* tooLargeMessage() {
        return L"AVIファイルの大きさが上限（1GB）に達したため、保存を終了しました。";
    }
    static const wchar_t* captureFailedMessage() {
        return L"OpenGLライブラリ内でエラーが発生しました。最新のグラフィックドライバを入手してください。";
    }
    static const wchar_t* openFailedMessage() { return L"ファイルが開けませんでした。"; }
    // What the user is told when open() failed: openFailedMessage(), then the file writer's own
    // account of the failure (the file and the system's reason), or the path alone when the file
    // was not to blame (an image size or interval that makes no stream).
    std::wstring openFailure() const;

private:
    Settings m_settings;
    NaAviWriter m_avi;
    bool m_open = false;
};
