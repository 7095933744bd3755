// The array path of the OpenGL frame: objects that keep their triangles in arrays are drawn a
// run of elements at a time (glVertexPointer, glDrawElements) instead of element by element.
// Indexed arrays let the GL transform a vertex shared by several triangles once. (A display list
// compiled from them measured no faster on Mesa, which expands the indices when it compiles.)
#include <GL/gl.h>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "view/NaOpenGLFrame.h"

namespace {

// Whether the arrays are consistent, so that no index reaches outside them. Checked once for
// each arrays version.
bool consistent(const NaDrawArrays& a) {
    if (a.elementStart.empty() || a.vertices.size() % 3 != 0) return false;
    if (!a.normals.empty() && a.normals.size() != a.vertices.size()) return false;
    if (a.elementStart.front() != 0 || a.elementStart.back() != a.indices.size()) return false;
    for (size_t e = 1; e < a.elementStart.size(); ++e)
        if (a.elementStart[e] < a.elementStart[e - 1]) return false;
    const size_t vertexCount = a.vertices.size() / 3;
    for (uint32_t i : a.indices)
        if (i >= vertexCount) return false;
    return true;
}

void setPointers(const NaDrawArrays& a) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.vertices.data());
    if (!a.normals.empty()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, a.normals.data());
    }
}

void clearPointers() {
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws elements [first, first + count) of the arrays.
void drawRange(const NaDrawArrays& a, int first, int count) {
    const uint32_t begin = a.elementStart[static_cast<size_t>(first)];
    const uint32_t end = a.elementStart[static_cast<size_t>(first + count)];
    if (end > begin)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                       a.indices.data() + begin);
}

}  // namespace

bool NaOpenGLFrame::drawRunFromArrays(NaOpenGLFrame_DrawObject* o, const std::vector<int>& run,
                                      bool wire, bool selected, bool second) {
    const NaDrawArrays* a = o->getDrawArrays();
    if (!a || run.empty()) return false;
    const int n = o->getElementCount();
    if (a->elementCount() != n) return false;
    // Each arrays version is checked once; a version no pass used any more is forgotten.
    auto entry = m_checkedArrays.find(a->version);
    if (entry == m_checkedArrays.end())
        entry = m_checkedArrays.emplace(a->version, CheckedArrays{consistent(*a), false}).first;
    entry->second.used = true;
    if (!entry->second.valid) return false;
    const NaArrayPass how = o->beginArrayPass(wire, selected, second, this);
    if (how == NaArrayPass::Elements) return false;
    if (how == NaArrayPass::Arrays) {
        // Runs of consecutive element numbers go in one call each.
        setPointers(*a);
        size_t i = 0;
        while (i < run.size()) {
            size_t j = i + 1;
            while (j < run.size() && run[j] == run[j - 1] + 1) ++j;
            const int first = run[i];
            if (first >= 0 && first + static_cast<int>(j - i) <= n)
                drawRange(*a, first, static_cast<int>(j - i));
            i = j;
        }
        clearPointers();
    }
    o->endArrayPass(this);
    return true;
}

void NaOpenGLFrame::forgetUnusedArrays() {
    for (auto it = m_checkedArrays.begin(); it != m_checkedArrays.end();) {
        if (!it->second.used) {
            it = m_checkedArrays.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}
