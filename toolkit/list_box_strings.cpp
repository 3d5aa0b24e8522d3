// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/list_box_strings.h"

#include "toolkit/list_box.h"
#include "toolkit/qt/file_watch.h"
#include "toolkit/qt/list_box_model.h"
#include "toolkit/qt/list_box_view.h"

#include "sharing/conflict_names.h"
#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_merge.h"
#include "tasks/path_names.h"

namespace {

// What the folder watch tells apart: the list itself, and sync engines' copies of it.
constexpr FileWatch::Kinds List = 1, Copies = 2;

// Holds the list's drawing from the start of an operation to its end, whatever happens between.
class RedrawSuspended {
public:
    explicit RedrawSuspended(ListBoxView* view) : m_view(view) { m_view->SuspendRedraw(); }
    ~RedrawSuspended() { m_view->ResumeRedraw(); }

private:
    ListBoxView* m_view;
};

} // namespace

TListBoxStrings::TListBoxStrings(TListBox* listBox) : m_listBox(listBox) {}

TListBoxStrings::~TListBoxStrings() = default;

int32_t TListBoxStrings::Count() const {
    return m_listBox->Model()->Strings().Count();
}

std::string TListBoxStrings::Get(int32_t index) const {
    return std::string(m_listBox->Model()->Strings().Get(index));
}

int32_t TListBoxStrings::Add(const std::string& item) {
    const int32_t index = Count();
    m_listBox->Model()->InsertItem(index, item);
    return index;
}

void TListBoxStrings::Delete(int32_t index) {
    const int selected = m_listBox->ItemIndex();
    m_listBox->Model()->DeleteItem(index);
    // Qt hands the selection on to the neighbour; the list box selects nothing of its own accord,
    // so a held Delete removes one item, not one after another.
    if (selected == index || selected < 0)
        m_listBox->SetItemIndex(-1);
}

void TListBoxStrings::Move(int32_t from, int32_t to) {
    RedrawSuspended suspended(m_listBox->View());
    m_listBox->Model()->MoveItem(from, to);
}

std::vector<std::string> TListBoxStrings::ToVector() const {
    return m_listBox->Model()->Strings().ToVector();
}

void TListBoxStrings::SaveToFile(const std::string& fileName) {
    ListBoxModel* model = m_listBox->Model();
    const StringList& strings = model->Strings();
    const ListFile file(fileName);
    if (!strings.HasBase()) {
        // Never loaded: there is no earlier state of the file to merge against.
        std::string text = strings.Text();
        file.SaveText(text);
        m_history.NoteSaved(text);
        model->Adopt(std::move(text));
        m_baseSince = std::time(nullptr);
        return;
    }
    // What the file held before, noted only now: a list that is never changed costs no copy.
    m_history.NoteOutside(strings.Base(), m_baseSince);
    ListFile::Saved saved = file.SaveMerged(strings.Base(), strings.Text());
    if (saved.found)
        m_history.NoteOutside(*saved.found);
    m_history.NoteSaved(saved.text);
    if (saved.merged) {
        load(std::move(saved.text));
    } else {
        model->Adopt(std::move(saved.text));
        m_baseSince = std::time(nullptr);
    }
}

void TListBoxStrings::LoadFromFile(const std::string& fileName) {
    follow(fileName);
    const ListFile file(fileName);
    const StringList& strings = m_listBox->Model()->Strings();
    if (!strings.IsPristine()) {
        load(file.Read());
        return;
    }
    // The rows stay when the file still holds what they were loaded from: a reload then only
    // clears the selection and scrolls to the top, drawn once.
    std::optional<std::string> bytes = file.ReadIfChanged(strings.Base());
    load(bytes ? arrived(file, std::move(*bytes)) : std::nullopt);
}

std::optional<std::string> TListBoxStrings::arrived(const ListFile& file, std::string bytes) {
    noteBase();
    const std::optional<SaveHistory::Save> lost = m_history.OverwrittenBy(bytes);
    if (!lost) {
        m_history.Settle();
        return bytes;
    }
    // Another machine's file was put over this copy's last save by something that kept no copy
    // of it (an engine that keeps the newest file, an editor that had the file open): the save's
    // changes go back in.
    std::string merged = MergeLists(*lost->before, *lost->saved, bytes);
    if (merged == bytes) {
        m_history.Settle();
        return bytes;
    }
    try {
        ListFile::Saved saved = file.SaveMerged(bytes, std::move(merged));
        m_history.NoteRestored(saved.found ? *saved.found : bytes, saved.text);
        return std::move(saved.text);
    } catch (const Exception&) {
        // The rows keep the save until a reload can put it back.
        return std::nullopt;
    }
}

void TListBoxStrings::load(std::optional<std::string> bytes) {
    if (!bytes) {
        // The same rows: only the selection and the scroll position go, and Qt draws what that
        // changes once, at the next paint, or nothing where nothing changes.
        m_listBox->View()->ResetSelectionAndScroll();
        return;
    }
    RedrawSuspended suspended(m_listBox->View());
    // The selection and the scroll position go even where the items stay, and before a refused
    // line is reported.
    struct Reset {
        ListBoxView* view;
        ~Reset() { view->ResetSelectionAndScroll(); }
    } reset{m_listBox->View()};
    m_baseSince = std::time(nullptr);
    m_listBox->Model()->Load(std::move(*bytes));
}

void TListBoxStrings::follow(const std::string& fileName) {
    if (m_watch && m_watchedName == fileName)
        return;
    const ListFile file(fileName);
    file.RemoveStaleTemporaries();
    const std::string target = file.Target();
    if (target.empty())
        return;
    const std::string name = ExtractFileName(target);
    m_watch = std::make_unique<FileWatch>(
        ExtractFileDir(target),
        [name](const char* changed) -> FileWatch::Kinds {
            return name == changed ? List : IsConflictCopyName(name, changed) ? Copies : 0;
        },
        [this, fileName](FileWatch::Kinds kinds) {
            if (kinds & Copies) {
                if (std::optional<std::string> merged = foldCopies()) {
                    load(std::move(merged));
                    return;
                }
            }
            if (kinds & List)
                reloadIfChanged(fileName);
        });
    m_watchedName = fileName;
    m_folder = std::make_unique<ConflictFolder>(fileName);
    // Copies that came while the program was closed; the load that follows shows what they add.
    foldCopies();
}

std::optional<std::string> TListBoxStrings::foldCopies() {
    // Nothing is reported: the list itself is the timed load's to report on, and a copy that
    // cannot be folded now is looked at again.
    constexpr int RetryMs = 10'000;
    noteBase();
    try {
        ConflictFolder::Outcome outcome = m_folder->Fold(m_history);
        if (outcome.again)
            m_watch->Recall(Copies, static_cast<int>(outcome.again->count()));
        return std::move(outcome.saved);
    } catch (const Exception&) {
        m_watch->Recall(Copies, RetryMs);
        return std::nullopt;
    }
}

void TListBoxStrings::noteBase() {
    // The rows' text is one the file held, and since when: copies made elsewhere may have parted
    // there. One of this list's own saves is known already, and noted again it would count as
    // the file's as well, a base for its own copies.
    const StringList& strings = m_listBox->Model()->Strings();
    if (strings.HasBase() && !m_history.Holds(strings.Base()))
        m_history.NoteOutside(strings.Base(), m_baseSince);
}

void TListBoxStrings::reloadIfChanged(const std::string& fileName) {
    try {
        const ListFile file(fileName);
        const StringList& strings = m_listBox->Model()->Strings();
        // The program's own saves and changes that undo themselves leave the rows alone.
        std::optional<std::string> bytes =
            strings.HasBase() ? file.ReadIfChanged(strings.Base()) : file.Read();
        if (bytes && strings.IsPristine())
            bytes = arrived(file, std::move(*bytes));
        if (bytes)
            load(std::move(bytes));
    } catch (const Exception&) {
        // Reported by the next timed load, which is the one that must report it.
    }
}
