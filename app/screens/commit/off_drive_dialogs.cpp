/*
 * Asks, dialog by dialog, for consent to delete a plan's photos permanently, and turns a full run
 * of acceptances into a consent object. The two entry points put the plan into words, list their
 * opening steps and pass both to confirmInTurn. That coroutine shows each step through askDialog,
 * adds the final ticked confirmation, and builds the consent from the plan's photo ids. The first
 * answer other than Accepted ends the run with a null ConsentPtr, so later dialogs are not built.
 * Plan and steps travel by value because they must live in the coroutine frames while a dialog is
 * open, and the parent widget is watched through a QPointer because it can go away during a wait.
 */
#include "screens/commit/off_drive_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations_ext.h"
#include "screens/commit/commit_texts.h"
#include "shell/dialogs.h"
#include "utils/formatters.h"
#include "widgets/modal_dialog.h"
#include "widgets/widget_colors.h"
#include "zandel_ui_kit/color_scheme.h"

namespace zandel {
namespace {

QLabel* titleLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  // Relative to the label's own font, so a 10 pt base gives a 13.5 pt title.
  font.setPointSizeF(font.pointSizeF() * 1.35);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

// The body scrolls when the window is too small for it.
QScrollArea* scrollingBody(QWidget* content, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidget(content);
  // The content follows the viewport's width, so long text wraps. With the horizontal bar off,
  // anything wider would be cut with no way to reach it.
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  // Keeps the area out of the tab order, so the keyboard moves only between the controls.
  area->setFocusPolicy(Qt::NoFocus);
  area->setMinimumWidth(380);
  // Has to follow setWidget, which switches the content's background fill on. With both fills off,
  // the dialog's own surface shows through.
  content->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  return area;
}

// Plain text keeps an inserted drive name from being read as markup, which QLabel's automatic
// detection could do. The label starts without a parent, and the scroll area or layout that
// receives it takes ownership.
QLabel* bodyLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// A text button: no fill, the label in `role`, a light wash on hover.
void styleTextButton(QPushButton* button, QRgb ColorScheme::*role) {
  // The role is a pointer to a ColorScheme member, captured by value, so one lambda serves every
  // text button and reads its colour from whichever scheme it is handed.
  setThemedStyleSheet(button, [role](const ColorScheme& colors) {
    return QStringLiteral(
               "QPushButton { color: %1; background: transparent; border: none; border-radius: 18px;"
               " padding: 8px 16px; min-height: 20px; font-weight: 600; }"
               "QPushButton:hover { background: %2; }"
               "QPushButton:disabled { color: %3; }")
        .arg(cssColor(colors.*role), cssColor(colors.*role, 0.10), cssColor(colors.onSurface, 0.38));
  });
}

QPushButton* cancelButton(const QString& id, QWidget* parent) {
  auto* cancel = new QPushButton(AppLocalizationsX::l10n().commonCancel(), parent);
  cancel->setObjectName(id + QStringLiteral(".cancel"));
  cancel->setAccessibleName(cancel->text());
  // Enter therefore cancels unless a focused button claims the key for itself, and the confirm
  // buttons are built not to.
  cancel->setDefault(true);
  styleTextButton(cancel, &ColorScheme::primary);
  return cancel;
}

// A confirm button Enter never reaches: only a deliberate click or Space on it.
QPushButton* confirmButton(const QString& id, const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setObjectName(id);
  button->setAccessibleName(label);
  // Push buttons in a QDialog are auto-default from the start, so one that gains focus would
  // become the default and Enter would press it. With this off, Enter still goes to Cancel while
  // the confirm button has the focus.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// Called from the constructors, before the dialog is visible. The first call sets the focus the
// dialog will open with, and the zero timer repeats it on the next turn of the event loop in case
// showing the dialog moved it. The target is also the timer's context, so a button destroyed
// before then is not touched.
void focusWhenShown(QWidget* target) {
  target->setFocus(Qt::OtherFocusReason);
  QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
}

// The row has no parent until the caller's addLayout takes it over. The stretch in front pushes
// both buttons to the trailing edge.
QHBoxLayout* actionRow(QPushButton* cancel, QPushButton* confirm) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cancel);
  row->addWidget(confirm);
  return row;
}

// The disabled colours matter here because the final dialog opens with this button disabled, and
// it must not look ready to press.
void styleFilledErrorButton(QPushButton* button) {
  setThemedStyleSheet(button, [](const ColorScheme& colors) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 18px; padding: 8px 20px;"
               " min-height: 20px; font-weight: 600; }"
               "QPushButton:disabled { background: %3; color: %4; }")
        .arg(cssColor(colors.error), cssColor(colors.onError), cssColor(colors.onSurface, 0.12),
             cssColor(colors.onSurface, 0.38));
  });
}

QString reserveText() { return formatBytes(OffDriveSpacePlan::kHeadroomBytes); }

// The consent is tied to photo ids, not to a count or a drive. Ids are gathered in a set, so a
// plan listing 7, 9 and 9 yields consent for 7 and 9.
ConsentPtr consentFor(const OffDriveSpacePlan& plan) {
  QSet<std::int64_t> ids;
  for (const PhotoDto& photo : plan.photos()) ids.insert(photo.id);
  return std::make_shared<const PermanentDeleteConsent>(std::move(ids));
}

// True only when `dialog` answered with its confirm button; a gone context
// answers false without showing anything. `make(parent)` builds the dialog.
template <typename Make>
QCoro::Task<bool> askDialog(QPointer<QWidget> context, Make make) {
  if (!context) co_return false;
  QDialog* dialog = make(context.data());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The dialog may already be deleted when this wait ends, since closing it deletes it. Only the
  // result is used from here on.
  const int result = co_await awaitDialog(dialog);
  co_return result == QDialog::Accepted;
}

// What the confirmations say of a plan.
struct PlanWords {
  // Takes everything the texts need at once, so a caller can move the plan away afterwards.
  explicit PlanWords(const OffDriveSpacePlan& plan)
      : count(plan.photos().size()), size(formatBytes(plan.neededBytes())), drives(plan.driveNames()) {}

  qint64 count;
  QString size;
  QString drives;
};

// Asks each of `steps` in turn and then the final confirmation: consent for
// the plan's photos only when every one was accepted.
QCoro::Task<ConsentPtr> confirmInTurn(QPointer<QWidget> context, OffDriveSpacePlan plan,
                                      QList<OffDriveConfirmDialog::Setup> steps) {
  for (const OffDriveConfirmDialog::Setup& step : steps) {
    // The lambda refers to an element of the steps list, which this coroutine's frame keeps alive
    // until the answer arrives. The context is checked again for each dialog, so a parent lost
    // between two steps ends the run as a refusal.
    auto ask = askDialog(context, [&step](QWidget* parent) { return new OffDriveConfirmDialog(step, parent); });
    if (!co_await std::move(ask)) co_return ConsentPtr();
  }
  const PlanWords words(plan);
  auto askFinal = askDialog(context, [&words](QWidget* parent) {
    return new OffDriveFinalConfirmDialog(words.count, words.size, words.drives, parent);
  });
  if (!co_await std::move(askFinal)) co_return ConsentPtr();
  // Reached only after the ticked confirmation, and built from the same plan whose count, size and
  // drives that dialog displayed.
  co_return consentFor(plan);
}

}  // namespace

OffDriveConfirmDialog::OffDriveConfirmDialog(const Setup& setup, QWidget* parent) : QDialog(parent) {
  styleDialogSurface(this);
  setObjectName(setup.id);
  setAccessibleName(setup.title);
  setWindowTitle(setup.title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  layout->addWidget(titleLabel(setup.title, this));
  // The body has the only stretch in the column, so it absorbs spare height and gives way first,
  // while the title and the buttons stay in view.
  layout->addWidget(scrollingBody(bodyLabel(setup.body), this), 1);
  QPushButton* cancel = cancelButton(setup.id, this);
  QPushButton* confirm = confirmButton(setup.confirmId, setup.confirmLabel, this);
  styleTextButton(confirm, setup.destructive ? &ColorScheme::error : &ColorScheme::primary);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
  layout->addLayout(actionRow(cancel, confirm));
  setMaximumWidth(560);
  focusWhenShown(cancel);
}

OffDriveFinalConfirmDialog::OffDriveFinalConfirmDialog(qint64 count, const QString& size, const QString& drive,
                                                       QWidget* parent)
    : QDialog(parent) {
  styleDialogSurface(this);
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  const QString id = QStringLiteral("offDrive.step2");
  setObjectName(id);
  setAccessibleName(texts.offDriveDeleteStep2Title());
  setWindowTitle(texts.offDriveDeleteStep2Title());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  layout->addWidget(titleLabel(texts.offDriveDeleteStep2Title(), this));

  // The checkbox sits in the scrolling content together with the text it refers to, while the
  // buttons stay outside and remain visible when the body scrolls.
  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  contentLayout->setSpacing(12);
  contentLayout->addWidget(bodyLabel(texts.offDriveDeleteStep2Body(count, size, drive, kAppName)));
  understand_ = new QCheckBox(texts.offDriveDeleteStep2Checkbox(count), content);
  understand_->setObjectName(QStringLiteral("offDrive.step2.understand"));
  understand_->setAccessibleName(understand_->text());
  contentLayout->addWidget(understand_);
  layout->addWidget(scrollingBody(content, this), 1);

  QPushButton* cancel = cancelButton(id, this);
  delete_ = confirmButton(QStringLiteral("offDrive.step2.delete"), texts.offDriveDeleteStep2Button(), this);
  styleFilledErrorButton(delete_);
  delete_->setEnabled(false);
  // Follows the box both ways: clearing the tick disables the button again.
  connect(understand_, &QCheckBox::toggled, delete_, &QPushButton::setEnabled);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Checks the tick once more at the moment of the click, so acceptance does not rest on the
  // button's enabled state alone. With the box clear, the dialog simply stays open.
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (understood()) accept();
  });
  layout->addLayout(actionRow(cancel, delete_));
  setMaximumWidth(560);
  focusWhenShown(cancel);
}

bool OffDriveFinalConfirmDialog::understood() const { return understand_->isChecked(); }

QCoro::Task<ConsentPtr> confirmPermanentDeleteOffDrive(QWidget* context, OffDriveSpacePlan plan) {
  if (plan.photos().isEmpty()) co_return ConsentPtr();
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  // Must be read before the plan is moved into confirmInTurn below.
  const PlanWords words(plan);
  // A plan that has no figure for the free space is described as having zero bytes free.
  const OffDriveConfirmDialog::Setup noRoom{
      QStringLiteral("offDrive.noRoom"),
      texts.offDriveNoRoomTitle(),
      texts.offDriveNoRoomBody(words.count, words.drives, kAppName, words.size, reserveText(),
                               formatBytes(plan.freeBytes().value_or(0))),
      QStringLiteral("offDrive.noRoom.delete"),
      texts.offDriveNoRoomDeleteButton(),
      true};
  // Drawn in the primary colour because accepting it only leads on to the final confirmation.
  const OffDriveConfirmDialog::Setup step1{QStringLiteral("offDrive.step1"),
                                           texts.offDriveDeleteStep1Title(),
                                           texts.offDriveDeleteStep1Body(words.count, words.size, words.drives),
                                           QStringLiteral("offDrive.step1.continue"),
                                           texts.offDriveDeleteStep1Continue(),
                                           false};
  // The list order is the order of asking. With the confirmation that confirmInTurn adds, this
  // path takes three acceptances.
  QList<OffDriveConfirmDialog::Setup> steps{noRoom, step1};
  auto ask = confirmInTurn(context, std::move(plan), std::move(steps));
  co_return co_await std::move(ask);
}

QCoro::Task<ConsentPtr> confirmSkipCopyOffDrive(QWidget* context, OffDriveSpacePlan plan) {
  // An empty plan gets a null consent without any dialog, the same answer as a refusal.
  if (plan.photos().isEmpty()) co_return ConsentPtr();
  const AppLocalizations& texts = AppLocalizationsX::l10n();
  const PlanWords words(plan);
  // Uses the same continue label as step 1 of the other path, but in the error colour, since this
  // is the only warning before the final confirmation.
  const OffDriveConfirmDialog::Setup skipCopy{
      QStringLiteral("offDrive.skipCopy"),
      texts.offDriveSkipCopyTitle(),
      texts.offDriveSkipCopyBody(words.count, words.size, words.drives, kAppName),
      QStringLiteral("offDrive.skipCopy.continue"),
      texts.offDriveDeleteStep1Continue(),
      true};
  QList<OffDriveConfirmDialog::Setup> steps{skipCopy};
  auto ask = confirmInTurn(context, std::move(plan), std::move(steps));
  co_return co_await std::move(ask);
}

}  // namespace zandel
