#pragma once

#include "document/Na3DViewFigureBase.h"
#include "document/NaOpenGLFrame_DrawObject.h"

// The draw object of a figure that keeps one plain draw object of kind D: made for the figure
// on first use with the mode; an existing one is handed back as it is, or switched to the mode
// when `switchMode` is set.
template <class D, class Figure>
NaOpenGLFrame_DrawObject* naOwnDrawObject(Figure* figure, int mode, bool switchMode) {
    if (!figure->m_drawObject)
        figure->m_drawObject = new D(figure, mode);
    else if (switchMode)
        figure->m_drawObject->setMode(mode);
    return figure->m_drawObject;
}
