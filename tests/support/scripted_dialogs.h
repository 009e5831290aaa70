// Dialogs answered from queues that a test fills in advance; every call is recorded.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "ui/dialogs.h"

namespace trelvo::test {

class ScriptedDialogs final : public Dialogs {
public:
    struct Call {
        QWidget* parent = nullptr;
        QString title;
        QString text;  // empty for the colour dialog, which has only a title
    };
    /// A file dialog or text prompt as it was asked.
    struct Request {
        QWidget* parent = nullptr;
        QString title;      // the text prompt's title
        QString label;      // the text prompt's label, or the file dialog's filter
        QString initial;    // the prompt's initial text, or the proposed file name
        QString extension;  // the save dialog's extension
    };

    /// Answers for the next questions, oldest first.
    std::deque<bool> yes_no_answers;
    /// Answers for the next questions about unsaved work, oldest first.
    std::deque<SaveAnswer> unsaved_answers;
    /// Answers for the next colour dialogs, oldest first; nothing means "cancelled".
    std::deque<std::optional<QColor>> colour_answers;
    /// Answers for the next open, save and text dialogs; nothing means "cancelled".
    std::deque<std::optional<QString>> open_answers, save_answers, text_answers;

    std::vector<Call> questions;
    /// The questions about unsaved work as they were asked.
    std::vector<SaveQuestion> unsaved_questions;
    std::vector<Call> errors;
    std::vector<Call> colour_requests;
    std::vector<QColor> colour_initials;
    std::vector<Call> infos;
    std::vector<Request> open_requests, save_requests, text_requests;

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

    SaveAnswer ask_save(QWidget* parent, const SaveQuestion& question) override {
        (void)parent;
        unsaved_questions.push_back(question);
        // Unexpected, it is answered as the one that ends nothing.
        if (unsaved_answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << question.title.toStdString();
            return SaveAnswer::cancel;
        }
        const SaveAnswer answer = unsaved_answers.front();
        unsaved_answers.pop_front();
        return answer;
    }

    void show_error(QWidget* parent, const QString& title, const QString& text) override {
        errors.push_back({parent, title, text});
    }

    void show_info(QWidget* parent, const QString& title, const QString& text) override {
        infos.push_back({parent, title, text});
    }

    std::optional<QString> open_file(QWidget* parent, const QString& filter) override {
        open_requests.push_back({parent, {}, filter, {}, {}});
        return next(open_answers, "open file dialog");
    }

    std::optional<QString> save_file(QWidget* parent, const QString& proposed_name,
                                     const QString& filter, const QString& extension) override {
        save_requests.push_back({parent, {}, filter, proposed_name, extension});
        return next(save_answers, "save file dialog");
    }

    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& label,
                                    const QString& initial) override {
        text_requests.push_back({parent, title, label, initial, {}});
        return next(text_answers, "text prompt");
    }

    std::optional<QColor> choose_colour(QWidget* parent, const QString& title,
                                        const QColor& initial) override {
        colour_requests.push_back({parent, title, {}});
        colour_initials.push_back(initial);
        if (colour_answers.empty()) {
            ADD_FAILURE() << "unexpected colour dialog: " << title.toStdString();
            return std::nullopt;
        }
        std::optional<QColor> answer = colour_answers.front();
        colour_answers.pop_front();
        return answer;
    }

    /// True when every queued answer was used.
    bool all_answers_used() const {
        return yes_no_answers.empty() && unsaved_answers.empty() && colour_answers.empty() &&
               open_answers.empty() && save_answers.empty() && text_answers.empty();
    }

private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers,
                                       const char* what) {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return std::nullopt;
        }
        // Taken apart rather than copied whole: g++ 12 misreads a copied optional QString as
        // possibly uninitialised.
        const bool given = answers.front().has_value();
        const QString text = answers.front().value_or(QString());
        answers.pop_front();
        if (!given) return std::nullopt;
        return text;
    }
};

}  // namespace trelvo::test
