// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/list_box_strings.h"

#include "toolkit/list_box.h"
#include "toolkit/qt/file_watch.h"
#include "toolkit/qt/list_box_model.h"
#include "toolkit/qt/list_box_view.h"

#include "sharing/conflict_names.h"
#include "sharing/shared_list.h"
#include "tasks/exceptions.h"
#include "tasks/list_file.h"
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

namespace {

SharedList::Rows rowsOf(const StringList& strings) {
    SharedList::Rows rows;
    if (strings.HasBase())
        rows.base = strings.Base();
    rows.pristine = strings.IsPristine();
    return rows;
}

} // namespace

SharedList& TListBoxStrings::shared(const std::string& fileName) {
    if (!m_shared || m_sharedName != fileName) {
        m_shared = std::make_unique<SharedList>(fileName);
        m_sharedName = fileName;
    }
    return *m_shared;
}

void TListBoxStrings::SaveToFile(const std::string& fileName) {
    ListBoxModel* model = m_listBox->Model();
    SharedList::Saved saved =
        shared(fileName).Save(rowsOf(model->Strings()), model->Strings().Text());
    if (saved.merged)
        load(std::move(saved.text));
    else
        model->Adopt(std::move(saved.text));
}

void TListBoxStrings::LoadFromFile(const std::string& fileName) {
    follow(fileName);
    load(shared(fileName).Load(rowsOf(m_listBox->Model()->Strings())));
    lookAgainWhenSettled();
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
            if (kinds & Copies)
                foldCopies();
            // The program's own saves and changes that undo themselves leave the rows alone.
            if (kinds & List) {
                if (std::optional<std::string> text =
                        shared(fileName).Changed(rowsOf(m_listBox->Model()->Strings())))
                    load(std::move(text));
                lookAgainWhenSettled();
            }
        });
    m_watchedName = fileName;
    shared(fileName);
    // Copies that came while the program was closed, once the window is up: however many or large
    // they are, the list shows first.
    m_watch->Recall(Copies, 0);
}

void TListBoxStrings::lookAgainWhenSettled() {
    // Waiting on another program's slow rewrite would hold up the window.
    if (m_watch && m_shared)
        if (const std::optional<std::chrono::milliseconds> wait = m_shared->Settling())
            m_watch->Recall(List, static_cast<int>(wait->count()));
}

void TListBoxStrings::foldCopies() {
    // Nothing is reported: the list itself is the timed load's to report on, and a copy that
    // cannot be folded now is looked at again.
    constexpr int RetryMs = 10'000;
    try {
        SharedList::Folded folded = m_shared->FoldCopies(rowsOf(m_listBox->Model()->Strings()));
        if (folded.again)
            m_watch->Recall(Copies, static_cast<int>(folded.again->count()));
        if (folded.shown)
            load(std::move(folded.shown));
    } catch (const Exception&) {
        m_watch->Recall(Copies, RetryMs);
    }
}
