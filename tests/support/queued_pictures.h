// Dialogs that answer open-file requests from a queue of paths, one-line prompts from a queue
// of texts, and decline everything else;
// free of GoogleTest, for the benchmark and the screenshot tool.
#pragma once

#include <deque>

#include "ui/dialogs.h"

namespace trelvo {

class QueuedPictures : public Dialogs {
public:
    explicit QueuedPictures(std::deque<QString> paths = {}) : files(std::move(paths)) {}

    std::deque<QString> files;
    std::deque<QString> texts;

    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    // Declined as the others are: nothing is saved, and what ends, ends.
    SaveAnswer ask_save(QWidget*, const SaveQuestion&) override { return SaveAnswer::discard; }
    void show_error(QWidget*, const QString&, const QString&) override {}
    void show_info(QWidget*, const QString&, const QString&) override {}
    std::optional<QColor> choose_colour(QWidget*, const QString&, const QColor&) override {
        return {};
    }
    std::optional<QString> save_file(QWidget*, const QString&, const QString&,
                                     const QString&) override {
        return {};
    }
    std::optional<QString> ask_text(QWidget*, const QString&, const QString&,
                                    const QString&) override {
        if (texts.empty()) return std::nullopt;
        QString t = texts.front();
        texts.pop_front();
        return t;
    }
    std::optional<QString> open_file(QWidget*, const QString&) override {
        if (files.empty()) return std::nullopt;
        QString f = files.front();
        files.pop_front();
        return f;
    }
};

}  // namespace trelvo
