// Which game a window belongs to: the rules of "games" against what the system tells of the
// window. Display-free.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/active_window.h"
#include "settings/settings.h"

namespace trelvo {

/// Whether rule names window: its match equals, without regard to case, the executable's file
/// name or either half of WM_CLASS. Empty names match nothing.
bool names_window(const GameRule& rule, const ActiveWindow& window);

/// The first rule that names window, or none; only another program's window can be a game.
const GameRule* rule_for(const std::vector<GameRule>& rules, const ActiveWindow& window);

/// rules with every rule of the profile from naming the profile to instead.
std::vector<GameRule> with_profile_renamed(std::vector<GameRule> rules, const QString& from,
                                           const QString& to);

/// What a new rule for window would match: WM_CLASS's instance, which Wine and Proton give the
/// Windows executable's name, else the executable, else the class; empty when none is known.
QString suggested_match(const ActiveWindow& window);

}  // namespace trelvo
