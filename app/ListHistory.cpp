// The undo history: each change of the list or the settings is one step from the state before
// to the state after, and undoing a step shows the state before again and builds it.
#include "app/MainForm.h"

#include "app/widgets/ListBox.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QUndoCommand>
#include <QUndoStack>

namespace app {

// A step whose undo and redo show whole states: simple to get right for every command, and a
// list is small beside the frames a build makes.
class ListChange : public QUndoCommand {
public:
    // Keystrokes in one message's text within this many milliseconds of each other are one step.
    static constexpr qint64 BurstMs = 1500;
    static constexpr int TypingId = 1;

    ListChange(TMainForm& form, TMainForm::ListState before, TMainForm::ListState after, const QString& name,
               bool typing)
        : QUndoCommand(name), form_(form), before_(std::move(before)), after_(std::move(after)), typing_(typing)
    {
        lastChange_.start();
    }

    int id() const override { return typing_ ? TypingId : -1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const ListChange*>(other);
        if (next->after_.selected != after_.selected || lastChange_.elapsed() > BurstMs)
            return false;
        after_ = next->after_;
        lastChange_.start();
        return true;
    }

    void undo() override { form_.Restore(before_); }

    void redo() override
    {
        // The change is on show already when the step is pushed.
        if (pushed_)
            form_.Restore(after_);
        pushed_ = true;
    }

private:
    TMainForm& form_;
    TMainForm::ListState before_, after_;
    bool typing_;
    bool pushed_ = false;
    QElapsedTimer lastChange_;
};

TMainForm::ListState TMainForm::State() const
{
    return {CurrentList(), ListBox->ItemIndex()};
}

void TMainForm::Restore(const ListState& state)
{
    noting_ = false;
    const auto done = qScopeGuard([this] {
        noting_ = true;
        noted_ = State();
        ShowListTitle();
    });
    ShowList(state.list, state.selected);
}

void TMainForm::NoteChange()
{
    if (!noting_ || showing_)
        return;
    ListState now = State();
    const sign::SignList& before = noted_.list;
    if (now.list.messages == before.messages && now.list.settings == before.settings) {
        ShowListTitle();
        return;
    }
    // Only the selected message's text changed: a keystroke, which joins the burst it follows.
    bool typing = command_.isEmpty() && now.selected == noted_.selected &&
                  now.list.settings == before.settings && now.list.messages.size() == before.messages.size();
    for (size_t i = 0; typing && i < now.list.messages.size(); ++i) {
        sign::ListMessage message = now.list.messages[i];
        message.text = before.messages[i].text;
        typing = message == before.messages[i] && (int(i) == now.selected || now.list.messages[i] == before.messages[i]);
    }
    const QString name = !command_.isEmpty() ? command_ : typing ? QStringLiteral("Typing") : QStringLiteral("Change");
    ListState previous = std::exchange(noted_, now);
    UndoStack->push(new ListChange(*this, std::move(previous), std::move(now), name, typing));
    ShowListTitle();
}

} // namespace app
