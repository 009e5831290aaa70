/*
 * Matches game rules against the names the system gives the active window, picks the first rule
 * that matches, renames a profile across rules and proposes the match for a new rule.
 */
#include "games/game_rules.h"

namespace trelvo {

bool names_window(const GameRule& rule, const ActiveWindow& window) {
    if (rule.match.isEmpty()) return false;
    for (const QString* name : {&window.executable, &window.instance, &window.class_name}) {
        if (!name->isEmpty() && name->compare(rule.match, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

const GameRule* rule_for(const std::vector<GameRule>& rules, const ActiveWindow& window) {
    // Any window kind but other gets no rule, even when one of its names matches.
    if (window.kind != ActiveWindow::other) return nullptr;
    for (const GameRule& rule : rules)
        if (names_window(rule, window)) return &rule;
    return nullptr;
}

std::vector<GameRule> with_profile_renamed(std::vector<GameRule> rules, const QString& from,
                                           const QString& to) {
    for (GameRule& rule : rules)
        if (rule.profile == from) rule.profile = to;
    return rules;
}

QString suggested_match(const ActiveWindow& window) {
    // The order differs from names_window's, where order does not matter: with instance "a" and
    // executable "b", "a" is suggested.
    for (const QString* name : {&window.instance, &window.executable, &window.class_name})
        if (!name->isEmpty()) return *name;
    return {};
}

}  // namespace trelvo
