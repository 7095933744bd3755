#include "document/Na3DViewFigureGroup.h"

#include <algorithm>

#include "document/Na3DViewFigureBase.h"

CTalvixDoc* Na3DViewFigureGroup::s_document = nullptr;

Na3DViewFigureGroup::Na3DViewFigureGroup(const std::wstring& name, int kind)
    : m_name(name), m_kind(kind) {}

Na3DViewFigureGroup::~Na3DViewFigureGroup() {
    // Members are not touched: they may already be gone when the whole document is dropped.
    for (auto& m : m_members) delete m.second;
    delete m_children;
}

void Na3DViewFigureGroup::addFigure(Na3DViewFigureBase* figure, OneFigData* data) {
    for (auto& m : m_members) {
        if (m.first == figure) {
            delete m.second;
            m.second = data;
            figure->setGroup(this);
            return;
        }
    }
    m_members.emplace_back(figure, data);
    figure->setGroup(this);
}

bool Na3DViewFigureGroup::removeFigure(Na3DViewFigureBase* figure) {
    auto it = std::find_if(m_members.begin(), m_members.end(),
                           [figure](const auto& m) { return m.first == figure; });
    if (it == m_members.end()) return false;
    delete it->second;
    m_members.erase(it);
    figure->setGroup(nullptr);
    return true;
}

Na3DViewFigureGroup::OneFigData* Na3DViewFigureGroup::copyFigureData(
    const Na3DViewFigureBase* figure) const {
    const OneFigData* d = figureData(figure);
    return d ? d->clone() : nullptr;
}

bool Na3DViewFigureGroup::replaceFigureData(const Na3DViewFigureBase* figure, OneFigData* data) {
    for (auto& m : m_members) {
        if (m.first == figure) {
            delete m.second;
            m.second = data;
            return true;
        }
    }
    delete data;
    return false;
}

bool Na3DViewFigureGroup::hasMember(const Na3DViewFigureBase* figure) const {
    return std::any_of(m_members.begin(), m_members.end(),
                       [figure](const auto& m) { return m.first == figure; });
}

const Na3DViewFigureGroup::OneFigData* Na3DViewFigureGroup::figureData(
    const Na3DViewFigureBase* figure) const {
    for (const auto& m : m_members)
        if (m.first == figure) return m.second;
    return nullptr;
}

void Na3DViewFigureGroup::addChild(Na3DViewFigureGroup* node) {
    if (!m_children) m_children = new std::vector<Na3DViewFigureGroup*>();
    if (std::find(m_children->begin(), m_children->end(), node) == m_children->end())
        m_children->push_back(node);
}

void Na3DViewFigureGroup::removeChild(Na3DViewFigureGroup* node) {
    if (!m_children) return;
    auto it = std::find(m_children->begin(), m_children->end(), node);
    if (it != m_children->end()) m_children->erase(it);
}

void Na3DViewFigureGroup::unlinkFromTree() {
    if (m_parent) m_parent->removeChild(this);
    if (m_children) {
        for (Na3DViewFigureGroup* child : *m_children) {
            child->m_parent = m_parent;
            if (m_parent) m_parent->addChild(child);
        }
        delete m_children;
        m_children = nullptr;
    }
    m_parent = nullptr;
}
