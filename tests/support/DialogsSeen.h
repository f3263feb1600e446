#pragma once
// What a user sees of a step's modal dialogs: each is named and cancelled as it comes up.
#include <functional>
#include <string>
#include <vector>

// Runs step and names, oldest first, each dialog it showed, cancelling each: "box <string id>"
// for a message box, "input <block name>" for a block's input dialog, the class name otherwise.
// Dialogs beyond the first nMost run as no script says.
std::vector<std::string> DialogsSeenDuring(const std::function<void()> &step, int nMost = 3);
