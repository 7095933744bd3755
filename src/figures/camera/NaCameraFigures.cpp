/*
 * Registers the property editor for camera paths with the document class; the editor ignores the
 * result of editCameraPathAttributes().
 */
#include "figures/camera/NaCameraFigures.h"

#include "document/CTalvixDoc.h"
#include "figures/camera/Na3DViewCameraPath.h"

void registerCameraFigures() {
    CTalvixDoc::SetPropertyEditor(
        kFigCameraPath, [](NaCommandComposite* composite,
                           const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document) {
            editCameraPathAttributes(composite, figures, document);
        });
}
