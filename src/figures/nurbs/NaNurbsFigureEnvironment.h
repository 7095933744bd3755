#pragma once

// What the NURBS figures read of the running application: whether shaded display data waits for
// the end of an interactive move ("DrawFigureUpdateAfterMoving", on by default) and which texture
// channel the main view displays (0 standard .. 6 emission). Without an application (tests that
// build figures alone) the defaults answer: deferring on, channel 0.
namespace NaNurbsFigureEnvironment {

bool deferShadedUpdates();
int displayedTextureChannel();

}  // namespace NaNurbsFigureEnvironment
