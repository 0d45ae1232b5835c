/*
 * Runs Qt's file dialog with filters written as "description|patterns" pairs and remembers the
 * file chosen. The filter text is parsed into entries, and the selected entry's patterns are
 * compiled into a proxy model that decides which files are listed. Matching ignores case and
 * covers the whole name. The chosen path outlives the call, so the next run starts from it.
 */
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/qt/text.h"
#include "ui/qt/widgets.h"

namespace ui {
namespace qt {
namespace {

// The converted expression is anchored at both ends, so "*.txt" takes "NOTES.TXT" but not
// "a.txt.bak".
QRegularExpression Wildcard(const QString& pattern) {
  return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                            QRegularExpression::CaseInsensitiveOption);
}

// One pattern of a filter, compiled once for all the names of a folder.
class FilePattern {
 public:
  explicit FilePattern(const QString& pattern) {
    const QString trimmed = pattern.trimmed();
    // A blank pattern leaves both expressions unset, and Matches then refuses every name.
    if (trimmed.isEmpty()) return;
    whole_ = Wildcard(trimmed);
    // "*.*", like "name.*", also matches a name that has no extension at all.
    if (trimmed.endsWith(QLatin1String(".*"))) withoutExtension_ = Wildcard(trimmed.chopped(2));
  }

  bool Matches(const QString& fileName) const {
    if (!whole_) return false;
    if (whole_->match(fileName).hasMatch()) return true;
    // "*.*" has the shorter form "*", which lets "README" through; a name with a dot is judged by
    // the whole pattern alone.
    return withoutExtension_ && !fileName.contains(QLatin1Char('.')) &&
           withoutExtension_->match(fileName).hasMatch();
  }

 private:
  std::optional<QRegularExpression> whole_;
  std::optional<QRegularExpression> withoutExtension_;
};

struct FilterEntry {
  QString description;
  QStringList patterns;
};

// "description|patterns|description|patterns"; a description without its patterns
// matches every file.
std::vector<FilterEntry> ParseFilter(const QString& filter) {
  std::vector<FilterEntry> entries;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Parts are taken in pairs: "Text|*.txt|All" gives Text with "*.txt" and All with "*.*". An
  // empty filter still splits into one part, and so gives one entry that matches every file.
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    FilterEntry entry;
    entry.description = parts.at(i);
    const QString patterns = i + 1 < parts.size() ? parts.at(i + 1) : QStringLiteral("*.*");
    // Patterns that are present but empty, as in "Text|", leave an empty list, and then only
    // folders are shown.
    entry.patterns = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    entries.push_back(entry);
  }
  return entries;
}

// Shows the files that match the selected entry's patterns, and every folder. It does
// the filtering that Qt's model would do case-sensitively and without the "*.*" rule.
class PatternFilterModel : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  void SetPatterns(const QStringList& patterns) {
    patterns_.clear();
    for (const QString& pattern : patterns) patterns_.emplace_back(pattern);
    // Makes the view run filterAcceptsRow again; without it the rows chosen by the old patterns
    // would stay.
    invalidateFilter();
  }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    // The cast holds because QFileDialog puts its own QFileSystemModel under the proxy.
    const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
    const QModelIndex index = files->index(row, 0, parent);
    // Folders pass whatever the patterns are, or the user could not move through them.
    if (files->isDir(index)) return true;
    const QString name = files->fileName(index);
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&name](const FilePattern& pattern) { return pattern.Matches(name); });
  }

 private:
  std::vector<FilePattern> patterns_;
};

}  // namespace

bool MatchesPattern(const QString& pattern, const QString& fileName) {
  return FilePattern(pattern).Matches(fileName);
}

}  // namespace qt

OpenDialog::OpenDialog() : impl_(std::make_unique<Impl>()) {}
OpenDialog::~OpenDialog() = default;

std::string OpenDialog::FileName() const { return qt::ToBytes(impl_->fileName); }

bool OpenDialog::Execute() {
  using qt::FilterEntry;
  // Declared before the dialog, so it is destroyed after it.
  const qt::ActiveWindowKept kept;
  // No parent: the dialog would take over the form's font and colours.
  QFileDialog dialog(nullptr, qt::ToText(title_));
  dialog.setObjectName(impl_->objectName);
  // A proxy model has no effect on a native dialog, so Qt's own is required for the filtering.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A typed name that does not exist is accepted too, so success does not mean that the file is
  // there.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setWindowModality(Qt::ApplicationModal);

  auto* filterModel = new qt::PatternFilterModel(&dialog);
  dialog.setProxyModel(filterModel);
  // The source model is set by setProxyModel, so it can be fetched only after that call.
  auto* files = static_cast<QFileSystemModel*>(filterModel->sourceModel());

  const std::vector<FilterEntry> entries = qt::ParseFilter(qt::ToText(filter_));
  QStringList descriptions;
  for (const FilterEntry& entry : entries) descriptions.append(entry.description);
  const auto useEntry = [&](qsizetype index) {
    // indexOf gives -1 for a description it does not find; the patterns in use then stay.
    if (index < 0 || index >= qsizetype(entries.size())) return;
    // Qt has just set its own, case-sensitive filter from the description: undo it.
    files->setNameFilters({});
    filterModel->SetPatterns(entries[std::size_t(index)].patterns);
  };
  if (!entries.empty()) {
    dialog.setNameFilters(descriptions);
    // filterIndex_ counts from 1 and is clamped: with three entries, 2 selects the second, 0 the
    // first and 9 the last.
    const qsizetype selected = std::clamp<qsizetype>(filterIndex_ - 1, 0, descriptions.size() - 1);
    dialog.selectNameFilter(descriptions.at(selected));
    // filterSelected reports the user's choices, not selectNameFilter, so the first entry's
    // patterns are applied by hand.
    useEntry(selected);
    QObject::connect(&dialog, &QFileDialog::filterSelected, [&](const QString& description) {
      useEntry(descriptions.indexOf(description));
    });
  }

  if (!impl_->fileName.isEmpty()) {
    dialog.setDirectory(QFileInfo(impl_->fileName).absolutePath());
    dialog.selectFile(impl_->fileName);
  }
  if (options_.Has(OpenOption::EnableSizing)) {
    dialog.setSizeGripEnabled(true);
  } else {
    dialog.setSizeGripEnabled(false);
    dialog.setFixedSize(dialog.sizeHint());
  }

  // On cancel, the remembered file and the current directory stay as they were.
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  impl_->fileName = chosen.first();
  // This changes the directory for the whole process: relative paths used afterwards start from
  // the chosen file's folder.
  QDir::setCurrent(QFileInfo(impl_->fileName).absolutePath());
  return true;
}

}  // namespace ui
