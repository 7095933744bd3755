// The array path of the OpenGL frame: objects that keep their triangles in arrays are drawn a
// run of elements at a time (glVertexPointer, glDrawElements) instead of element by element, and
// a run that is the whole object comes from a display list compiled once per arrays version.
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
                                      bool wire, bool selected, bool second, bool mayCompile) {
    const NaDrawArrays* a = o->getDrawArrays();
    if (!a || run.empty()) return false;
    const int n = o->getElementCount();
    if (a->elementCount() != n) return false;
    auto entry = m_compiledArrays.find(a->version);
    if (entry == m_compiledArrays.end()) {
        CompiledArrays c;
        c.valid = consistent(*a);
        entry = m_compiledArrays.emplace(a->version, c).first;
    }
    CompiledArrays& cache = entry->second;
    cache.used = true;
    if (!cache.valid) return false;
    const NaArrayPass how = o->beginArrayPass(wire, selected, second, this);
    if (how == NaArrayPass::Elements) return false;
    if (how == NaArrayPass::Arrays) {
        bool whole = static_cast<int>(run.size()) == n;
        for (int i = 0; whole && i < n; ++i) whole = run[static_cast<size_t>(i)] == i;
        if (whole && !cache.list && mayCompile) {
            // Compiled once: later passes replay it without handing the arrays over again.
            cache.list = glGenLists(1);
            if (cache.list) {
                glNewList(cache.list, GL_COMPILE);
                setPointers(*a);
                drawRange(*a, 0, n);
                clearPointers();
                glEndList();
            }
        }
        if (whole && cache.list) {
            glCallList(cache.list);
        } else {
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
    }
    o->endArrayPass(this);
    return true;
}

void NaOpenGLFrame::releaseUnusedCompiledArrays() {
    for (auto it = m_compiledArrays.begin(); it != m_compiledArrays.end();) {
        if (!it->second.used) {
            if (it->second.list) glDeleteLists(it->second.list, 1);
            it = m_compiledArrays.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}
