#pragma once

#include <functional>
#include <map>

#include "app/NaCommandTarget.h"

// A command target built from tables of handlers and update rules, keyed by command id. Owners
// fill it with on() and onUpdate(); ranges serve families such as the plug-in commands.
class NaCommandMap : public NaCommandTarget {
public:
    using Handler = std::function<void(unsigned id)>;
    using Updater = std::function<void(unsigned id, NaCommandState& state)>;

    void on(unsigned id, Handler handler);
    void onRange(unsigned first, unsigned last, Handler handler);
    void onUpdate(unsigned id, Updater updater);
    void onUpdateRange(unsigned first, unsigned last, Updater updater);

    bool hasCommand(unsigned id) const override;
    void handleCommand(unsigned id) override;
    bool updateCommand(unsigned id, NaCommandState& state) const override;

private:
    template <typename T>
    struct Range {
        unsigned first;
        unsigned last;
        T fn;
    };
    template <typename T>
    static const T* find(const std::map<unsigned, T>& single, const std::vector<Range<T>>& ranges,
                         unsigned id);

    std::map<unsigned, Handler> handlers_;
    std::vector<Range<Handler>> handlerRanges_;
    std::map<unsigned, Updater> updaters_;
    std::vector<Range<Updater>> updaterRanges_;
};
