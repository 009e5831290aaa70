// Dialogs answered from queues that a test fills in advance; every call is recorded.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "app/dialogs.h"

namespace trelvo::test {

class ScriptedDialogs final : public Dialogs {
public:
    struct Call {
        QWidget* parent = nullptr;
        QString title;
        QString text;  // empty for the colour dialog, which has only a title
    };

    /// Answers for the next questions, oldest first.
    std::deque<bool> yes_no_answers;
    /// Answers for the next colour dialogs, oldest first; nothing means "cancelled".
    std::deque<std::optional<QColor>> colour_answers;
    /// Answers for the next open-file dialogs, oldest first; nothing means "cancelled".
    std::deque<std::optional<QString>> open_file_answers;

    std::vector<Call> questions;
    std::vector<Call> errors;
    std::vector<Call> colour_requests;
    /// The file type and pattern of each open-file dialog, as "PNG Images (*.png)".
    std::vector<Call> open_file_requests;

    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override {
        questions.push_back({parent, title, text});
        // A question nobody expected is a fault of the code under test; "no" is the answer
        // that changes least.
        if (yes_no_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << title.toStdString() << ": "
                          << text.toStdString();
            return false;
        }
        const bool answer = yes_no_answers.front();
        yes_no_answers.pop_front();
        return answer;
    }

    void show_error(QWidget* parent, const QString& title, const QString& text) override {
        errors.push_back({parent, title, text});
    }

    std::optional<QColor> choose_colour(QWidget* parent, const QString& title) override {
        colour_requests.push_back({parent, title, {}});
        if (colour_answers.empty()) {
            ADD_FAILURE() << "unexpected colour dialog: " << title.toStdString();
            return std::nullopt;
        }
        std::optional<QColor> answer = colour_answers.front();
        colour_answers.pop_front();
        return answer;
    }

    std::optional<QString> choose_file_to_open(QWidget* parent, const QString& type_name,
                                               const QString& pattern) override {
        open_file_requests.push_back({parent, {}, type_name + " (" + pattern + ")"});
        if (open_file_answers.empty()) {
            ADD_FAILURE() << "unexpected open-file dialog: " << type_name.toStdString();
            return std::nullopt;
        }
        // Taken apart so that no optional string is copied: g++ 12 misreads that copy as
        // the use of an uninitialised value.
        const bool chosen = open_file_answers.front().has_value();
        const QString path = open_file_answers.front().value_or(QString());
        open_file_answers.pop_front();
        if (!chosen) return std::nullopt;
        return path;
    }

    /// True when every queued answer was used.
    bool all_answers_used() const {
        return yes_no_answers.empty() && colour_answers.empty() && open_file_answers.empty();
    }
};

}  // namespace trelvo::test
