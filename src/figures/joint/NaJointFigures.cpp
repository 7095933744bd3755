/*
 * Hands the document two callbacks, one that makes a joint figure and one that brings its mirror
 * up to date with the node.
 */
#include "figures/joint/NaJointFigures.h"

#include "document/Na3DViewFigureGroup.h"
#include "figures/joint/Na3DViewJointFigure.h"
#include "figures/joint/NaJointFigure.h"

namespace {

Na3DViewFigureBase* makeJointFigure(Na3DViewFigureGroup* node) {
    return new Na3DViewJointFigure(node);
}

// A null figure or one of another class fails the cast and is left alone.
void refreshJointFigure(Na3DViewFigureBase* figure, Na3DViewFigureGroup* node) {
    if (auto* f = dynamic_cast<Na3DViewJointFigure*>(figure)) f->mirror()->syncFromGroup(node);
}

}  // namespace

void registerJointFigures() {
    Na3DViewFigureGroup::setJointFigureHooks(makeJointFigure, refreshJointFigure);
}
