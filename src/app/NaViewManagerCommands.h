#pragma once

#include <QPointer>

#include "app/NaCommandRoute.h"
#include "app/NaCommandTarget.h"

class Na3DViewManager;

// The view manager's stop on the command route: its handlers and update rules, and its
// selection-before-command wait, which the route cancels when another command arrives.
class NaViewManagerCommands : public NaCommandTarget, public NaSelectionWait {
public:
    explicit NaViewManagerCommands(Na3DViewManager* manager);

    bool hasCommand(unsigned id) const override;
    void handleCommand(unsigned id) override;
    bool updateCommand(unsigned id, NaCommandState& state) const override;

    bool isWaitingForSelection() const override;
    void cancelSelectionWait() override;

private:
    // The manager is a widget of the main frame and may go before this object.
    QPointer<Na3DViewManager> manager_;
};
