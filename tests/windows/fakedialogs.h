#pragma once
// A UserDialogs that shows nothing: file dialogs answer from a queue of
// paths (an empty string or an empty queue is a cancel), the colour chooser
// from a queue of colours, the unsaved-work question from a queue of answers
// (an empty queue discards), yes-or-no questions and the size question
// from their queues, and messages and questions are collected.

#include <QQueue>
#include <QStringList>

#include "windows/userdialogs.h"

namespace zeltra::test {

class FakeDialogs : public UserDialogs {
public:
    FakeDialogs() { UserDialogs::Install(this); }
    ~FakeDialogs() override { UserDialogs::Install(nullptr); }

    QQueue<QString> paths;
    QQueue<std::optional<QColor>> colours;
    QStringList errors;
    QStringList notices;
    QStringList filtersAsked;  // the first filter of each file dialog shown
    QQueue<UnsavedAnswer> answers;
    QStringList questions;
    // Yes-or-no questions (an empty queue says no) and the size question
    // (an empty queue cancels).
    QQueue<bool> confirmations;
    QQueue<std::optional<Fit>> fits;

    QString Execute(FileDialog& dialog, QWidget*) override {
        filtersAsked.append(dialog.filters.value(0));
        if (paths.isEmpty()) return {};
        const QString p = paths.dequeue();
        if (!p.isEmpty()) dialog.fileName = p;
        return p;
    }
    std::optional<QColor> ChooseColor(QColor, QWidget*) override {
        return colours.isEmpty() ? std::nullopt : colours.dequeue();
    }
    void ShowError(const QString& message, QWidget*) override { errors.append(message); }
    void ShowNotice(const QString& message, QWidget*) override { notices.append(message); }
    UnsavedAnswer AskUnsaved(const QString& question, QWidget*) override {
        questions.append(question);
        return answers.isEmpty() ? UnsavedAnswer::Discard : answers.dequeue();
    }
    bool Confirm(const QString& question, QWidget*) override {
        questions.append(question);
        return !confirmations.isEmpty() && confirmations.dequeue();
    }
    std::optional<Fit> AskFit(const QString& question, QWidget*) override {
        questions.append(question);
        return fits.isEmpty() ? std::nullopt : fits.dequeue();
    }
};

}  // namespace zeltra::test
