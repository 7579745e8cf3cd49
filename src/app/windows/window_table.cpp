/*
 * Holds every window's row beside a parallel vector of guarded form pointers, so rows_[i] and
 * forms_[i] always describe the same window. Add validates a row before appending it together with
 * an empty form slot. CreateAll links the table into the context and builds each missing form
 * through its row's factory and SpecFor. Find, InCloseOrder and ShowWindow then read the forms,
 * and DestroyAll deletes them in reverse.
 */
#include "app/windows/window_table.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace app {

// Checks run in a fixed order: a duplicate name, then each offset being a free word, then left
// differing from top, then overlap with earlier rows. Offset 830 fails as not a multiple of 4, and
// 828 fails as SlowDown3D's word.
void WindowTable::Add(WindowRow row)
{
    if (RowOf(row.name))
        throw std::logic_error("window registered twice: " + row.name);
    if (row.position) {
        const PositionSlot slot = *row.position;
        for (int offset : {slot.leftOffset, slot.topOffset})
            if (!Settings::IsWord(offset) || Settings::IsValueWord(offset))
                throw std::logic_error("window " + row.name + ": offset " + std::to_string(offset) +
                                       " is not a free word of the options record");
        if (slot.leftOffset == slot.topOffset)
            throw std::logic_error("window " + row.name + ": left and top share one word");
        for (const WindowRow& other : rows_)
            if (other.position)
                for (int mine : {slot.leftOffset, slot.topOffset})
                    if (mine == other.position->leftOffset || mine == other.position->topOffset)
                        throw std::logic_error("window " + row.name + ": offset " + std::to_string(mine) +
                                               " is already the place of " + other.name);
    }
    // The empty slot keeps forms_ the same length as rows_, so an index is valid in both.
    rows_.push_back(std::move(row));
    forms_.emplace_back();
}

const WindowRow* WindowTable::RowOf(const std::string& name) const
{
    for (const WindowRow& row : rows_)
        if (row.name == name)
            return &row;
    return nullptr;
}

// left and top point into options.settings, so the window reads and writes its place directly in
// the settings. The options must therefore outlive the window. Rows without a pair leave
// FormSpec's left and top unset.
platform::FormSpec WindowTable::SpecFor(const WindowRow& row, Options& options)
{
    platform::FormSpec spec;
    spec.caption = row.caption;
    if (row.position) {
        spec.left = &options.settings.Left(*row.position);
        spec.top = &options.settings.Top(*row.position);
    }
    spec.helpContext = row.helpContext;
    spec.helpFile = row.helpFile;
    spec.appClosing = &options.settings.AppClosing;
    return spec;
}

void WindowTable::CreateAll(AppContext& context)
{
    // The context points at this table before any factory runs.
    context.windows = this;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Built slots are skipped, so a second call builds only windows never built or since
        // destroyed.
        if (forms_[i])
            continue;
        platform::Form* form = rows_[i].create(context, SpecFor(rows_[i], context.options));
        // The objectName is the row name, the key Find and ShowWindow use.
        form->setObjectName(QString::fromStdString(rows_[i].name));
        forms_[i] = form;
    }
}

platform::Form* WindowTable::Find(const std::string& name) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].name == name)
            return forms_[i];
    return nullptr;
}

std::vector<platform::Form*> WindowTable::InCloseOrder() const
{
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The stable sort keeps table order among equal close orders. Close orders 100, 50, 100 give
    // indices 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [this](std::size_t a, std::size_t b) { return rows_[a].closeOrder < rows_[b].closeOrder; });
    std::vector<platform::Form*> forms;
    for (std::size_t i : order)
        if (forms_[i])
            forms.push_back(forms_[i]);
    return forms;
}

void WindowTable::DestroyAll()
{
    // Counting i down with i-- > 0 reaches index 0 without wrapping the unsigned index. Deleting a
    // null pointer left by an earlier destruction does nothing.
    for (std::size_t i = forms_.size(); i-- > 0;) {
        delete forms_[i].data();
        forms_[i] = nullptr;
    }
}

bool ShowWindow(const AppContext& context, const std::string& name)
{
    // Without a table, or with no live window of that name, nothing is shown and the result is
    // false.
    platform::Form* form = context.windows ? context.windows->Find(name) : nullptr;
    if (!form)
        return false;
    form->ShowForm();
    return true;
}

} // namespace app
