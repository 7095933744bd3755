#pragma once

#include <QString>
#include <cstdint>

#include "app/NaAppSettings.h"

// What the environment settings sheet edits, as plain fields. The caller fills them from the
// current preferences, the sheet's pages edit them, and on OK the caller applies them.
struct NaEnvFields {
    // 保存
    bool autoSave = true;
    int autoSaveInterval = 15;
    int autoSaveFileCount = 5;
    // 編集履歴: 0 unlimited, 1 keeps historyCount entries
    int historyIndex = 0;
    int historyCount = 20;
    // 表示
    int controlPointSize = 8;
    bool controlPointCube = false;
    bool controlPointThisSide = false;
    bool jointThisSide = true;
    bool pointRect = false;
    int pointSize = 5;
    int arcDivAngle = 10;
    bool updateAfterMoving = true;
    bool doubleBuffer = true;
    // 初期状態: centre x, y, z then size x, y, z; minimum x, y, z then maximum x, y, z
    float cursor[6] = {0, 0, 0, 20, 20, 20};
    float drawingArea[6] = {-20, -20, -20, 20, 20, 20};
    // 色, in the order of the page's frames
    std::uint32_t selection = 0, partSelection = 0, controlPoint = 0, selectedControlPoint = 0,
                  renderingRange = 0, axisX = 0, axisY = 0, axisZ = 0, figureFrame = 0, joint = 0,
                  animatedControlPoint = 0, drawingPlane = 0;
    // ウインドウ
    int miniViewCount = 5;

    static NaEnvFields fromSettings(const NaAppSettings& s);

    // The message that refuses the fields (the control-point size outside 1..15), or an empty
    // string when they can be applied.
    QString validate() const;

    // Writes the fields into the preferences, normalising what the edits cannot prevent: zero
    // interval, file count and history count become 1, the arc angle is clamped to 1..180 and
    // the mini-view count to 1..10.
    void applyTo(NaAppSettings& s) const;

    // The window page's spin control: one step of `delta` (up is positive), kept in 1..10.
    static int stepMiniViewCount(int value, int delta);
};
