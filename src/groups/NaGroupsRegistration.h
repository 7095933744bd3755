#pragma once

// Registers the groups folder with the shell: the joint commands of the document, the joint
// figures' attribute entry, the inverse-kinematics tool, the add-to-group dialog and the group
// tree pane (tool pane 3).
void registerGroups();
