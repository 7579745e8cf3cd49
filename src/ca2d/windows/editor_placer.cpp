/*
 * Provides a small dialog asking for two whole numbers, X and Y, shown modally through its own
 * nested event loop. ShowModal blocks until OK with valid numbers, Cancel or the close box ends
 * that loop, and it returns true only for OK. X and Y keep the last confirmed values, which are 10
 * and 10 until the first OK.
 */
#include "ca2d/windows/editor_placer.h"

#include "platform/dialogs.h"
#include "platform/number_text.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ca2d {

TEditorPlacer::TEditorPlacer(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services)
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->addWidget(new QLabel("Lower Left X Row", body));
    EditorPlacerEditX_ = new QLineEdit("10", body);
    EditorPlacerEditX_->setObjectName("EditorPlacerEditX");
    column->addWidget(EditorPlacerEditX_);
    column->addWidget(new QLabel("Lower Left Y Column", body));
    EditorPlacerEditY_ = new QLineEdit("10", body);
    EditorPlacerEditY_->setObjectName("EditorPlacerEditY");
    column->addWidget(EditorPlacerEditY_);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton("Cancel", body);
    cancel->setObjectName("CancelBtn");
    auto* ok = new QPushButton("OK", body);
    ok->setObjectName("EditorPlacerOK");
    // OK is the default button, and Return in either box is also wired to the OK handler.
    ok->setDefault(true);
    ok->setAutoDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    column->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &TEditorPlacer::EditorPlacerOKClick);
    connect(cancel, &QPushButton::clicked, this, &TEditorPlacer::CancelClick);
    connect(EditorPlacerEditX_, &QLineEdit::returnPressed, this, &TEditorPlacer::EditorPlacerOKClick);
    connect(EditorPlacerEditY_, &QLineEdit::returnPressed, this, &TEditorPlacer::EditorPlacerOKClick);
    setCentralWidget(body);
    resize(168, 176);
}

bool TEditorPlacer::ShowModal()
{
    // A call made while the dialog is already modal returns false at once instead of nesting a
    // second loop.
    if (modal_)
        return false;
    confirmed_ = false;
    setWindowModality(Qt::ApplicationModal);
    ShowForm();
    QEventLoop loop;
    // modal_ points to the loop on this stack only while exec runs; it is cleared afterwards so
    // Finish and FormClose never quit a loop that has gone.
    modal_ = &loop;
    loop.exec();
    modal_ = nullptr;
    return confirmed_;
}

void TEditorPlacer::Finish(bool ok)
{
    // The result is set before the loop is told to quit, so ShowModal returns it. Outside a modal
    // run, this only hides the window.
    confirmed_ = ok;
    if (modal_)
        modal_->quit();
    hide();
}

void TEditorPlacer::EditorPlacerOKClick()
{
    // Each box must hold a whole number; the first that does not is shown
    // with the position of its first bad character, and the dialog stays.
    int values[2] = {0, 0};
    QLineEdit* boxes[2] = {EditorPlacerEditX_, EditorPlacerEditY_};
    for (int i = 0; i < 2; ++i) {
        const std::string text = boxes[i]->text().toStdString();
        // Both boxes are parsed before either value is stored, so a bad Y leaves x_ unchanged as
        // well.
        const auto parsed = platform::parseInteger(text);
        if (!parsed.ok()) {
            services_.dialogs.show(platform::MessageKind::Plain, "Error in File data Number: \n" +
                                                                     std::to_string(parsed.errorPosition) + "\n" +
                                                                     text);
            return;
        }
        values[i] = parsed.value;
    }
    x_ = values[0];
    y_ = values[1];
    Finish(true);
}

void TEditorPlacer::CancelClick() { Finish(false); }

// Outside a modal run, closing changes nothing here.
void TEditorPlacer::FormClose()
{
    // The close box is a Cancel.
    if (modal_) {
        confirmed_ = false;
        modal_->quit();
    }
}

} // namespace ca2d
