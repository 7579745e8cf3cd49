#pragma once

// "Vyre Files:  *.lif": the Life 1.05 browser. It lists the folders and the
// ".lif" files of a folder, reads the chosen file into its memo and labels,
// and hands it to the 3-D viewer with its "3D" button.

#include "app/context.h"
#include "ca3d/lif_reader.h"
#include "platform/qt/form.h"

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ca3d {

class TVyreFilesForm : public platform::Form {
    Q_OBJECT
public:
    TVyreFilesForm(app::AppContext& context, platform::FormSpec spec);

    // Lists `folder` (its subfolders and its ".lif" files).
    void SetFolder(const std::string& folder);
    const std::string& Folder() const { return folder_; }
    void LoadFileBtnClick();
    void Do3DBtnClick();
    // Reads a ".lif" file into the memo, the labels and the held pattern.
    void DoFileLoader(const std::string& path);
    bool HoldsPattern() const { return !pattern_.Grid.empty(); }

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    app::AppContext& context_;
    std::string folder_;
    LifPattern pattern_;
    QListWidget* directoryList_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QLineEdit* vyreFileEdit_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    QLabel* spokesLabel_ = nullptr;
    QLabel* vyreCyclesLabel_ = nullptr;
    QPushButton* do3DBtn_ = nullptr;
};

} // namespace ca3d
