/*
 * Stores handlers and update rules in separate tables and answers each query through the shared
 * find(), so a command may have a handler without a rule or the reverse.
 */
#include "app/NaCommandMap.h"

// Registering an id again replaces its earlier handler, whereas ranges only accumulate.
void NaCommandMap::on(unsigned id, Handler handler) {
    handlers_[id] = std::move(handler);
}

void NaCommandMap::onRange(unsigned first, unsigned last, Handler handler) {
    handlerRanges_.push_back({first, last, std::move(handler)});
}

void NaCommandMap::onUpdate(unsigned id, Updater updater) {
    updaters_[id] = std::move(updater);
}

void NaCommandMap::onUpdateRange(unsigned first, unsigned last, Updater updater) {
    updaterRanges_.push_back({first, last, std::move(updater)});
}

template <typename T>
const T* NaCommandMap::find(const std::map<unsigned, T>& single,
                            const std::vector<Range<T>>& ranges, unsigned id) {
    // A single id beats any range; among overlapping ranges, whose ends are inclusive, the first
    // registered wins.
    if (auto it = single.find(id); it != single.end()) return &it->second;
    for (const Range<T>& r : ranges)
        if (id >= r.first && id <= r.last) return &r.fn;
    return nullptr;
}

bool NaCommandMap::hasCommand(unsigned id) const {
    return find(handlers_, handlerRanges_, id) != nullptr;
}

void NaCommandMap::handleCommand(unsigned id) {
    if (const Handler* h = find(handlers_, handlerRanges_, id)) (*h)(id);
}

bool NaCommandMap::updateCommand(unsigned id, NaCommandState& state) const {
    const Updater* u = find(updaters_, updaterRanges_, id);
    // False leaves the state untouched, so the route can ask its next stop.
    if (!u) return false;
    (*u)(id, state);
    return true;
}
