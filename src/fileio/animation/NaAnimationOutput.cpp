/*
 * Sends the frames of a recording to one of two places, chosen by Settings::isAvi: the AVI writer
 * it owns, or one image file per frame. A recording runs from open() through writePicture() for
 * each frame to close(), or to abandon() after a failure. Numbered images keep nothing open
 * between frames, so closing has work to do for an AVI only.
 */
#include "fileio/animation/NaAnimationOutput.h"

#include "fileio/animation/NaAnimationImages.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaWriteFailureMessage.h"

bool NaAnimationOutput::open(const Settings& settings) {
    abandon();
    // Stored before the AVI file is tried, because openFailure() shows this path when the writer
    // has no text of its own.
    m_settings = settings;
    if (settings.isAvi &&
        !m_avi.open(settings.path, settings.interval, settings.width, settings.height))
        return false;
    m_open = true;
    return true;
}

std::wstring NaAnimationOutput::openFailure() const {
    const std::wstring& account = m_avi.errorText();
    return std::wstring(openFailedMessage()) + L"\n" +
           (account.empty() ? m_settings.path : account);
}

int NaAnimationOutput::writePicture(const NaBmp& picture, int n, std::wstring& message) {
    message.clear();
    if (m_settings.isAvi) {
        switch (m_avi.writeFrame(picture)) {
            case NaAviWriter::Result::Ok: return kWritten;
            case NaAviWriter::Result::TooLarge: message = tooLargeMessage(); return kTooLarge;
            default:
                message = naWriteFailureMessage(m_avi.error(), true, m_settings.path);
                return kWriteFailed;
        }
    }
    try {
        naWriteAnimationImage(picture, naAnimationImagePath(m_settings.path, n));
    } catch (const NaException<int>& e) {
        e.getMessage(message);
        return kWriteFailed;
    }
    return kWritten;
}

bool NaAnimationOutput::close(std::wstring& message) {
    message.clear();
    const bool wasOpen = m_open;
    m_open = false;
    if (!wasOpen || !m_settings.isAvi || !m_avi.isOpen()) return true;
    // Counted before closing, since closing an AVI without frames clears the index and returns
    // false. Such a recording is not reported as a failure.
    const bool hadFrames = m_avi.frameCount() > 0;
    if (m_avi.close() || !hadFrames) return true;
    message = naWriteFailureMessage(m_avi.error(), true, m_settings.path);
    return false;
}

void NaAnimationOutput::abandon() {
    m_avi.abandon();
    m_open = false;
}
