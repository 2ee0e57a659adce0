#include "platform/ui/qt/QtAdapter.h"

#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"

#include <QFrame>
#include <QLabel>
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// A control only this test knows: a dial that shows its value and turns by
// a click.
class TestDial : public Control {
public:
    explicit TestDial(Component* owner = nullptr) : Control(owner) {}
    std::string className() const override { return "TTestDial"; }
    QX_ANCESTRY(TestDial, Control)
    int value() const { return value_; }
    void setValue(int v) {
        value_ = v;
        changed(Change::State);
    }

private:
    int value_ = 0;
};

// A kind of dial without an adapter of its own.
class TestBigDial : public TestDial {
public:
    using TestDial::TestDial;
    std::string className() const override { return "TTestBigDial"; }
    QX_ANCESTRY(TestBigDial, TestDial)
};

// A panel of the business kind, without an adapter of its own.
class TestCodePanel : public Panel {
public:
    using Panel::Panel;
    std::string className() const override { return "TTestCodePanel"; }
    QX_ANCESTRY(TestCodePanel, Panel)
};

class TestDialAdapter : public qt::ControlAdapter {
public:
    QWidget* create(Control& c, QWidget* parent, qt::QtPresenter& presenter) const override {
        qt::QtPresenter* p = &presenter;
        auto* q = new QPushButton(parent);
        q->setObjectName("testDial");
        Watch<TestDial> wd(static_cast<TestDial*>(&c));
        QObject::connect(q, &QPushButton::clicked, [p, wd] {
            if (TestDial* d = wd.get(); d && !p->syncing()) d->setValue(d->value() + 1);
        });
        return q;
    }
    bool sync(Control& c, QWidget* w, Change, qt::QtPresenter&) const override {
        static_cast<QPushButton*>(w)->setText(QString::number(static_cast<TestDial&>(c).value()));
        return true;
    }
};

} // namespace

TEST(QtAdapter, AClassWithItsOwnAdapterIsShownByItAndAKindOfPanelAsAPanel) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    qt::adapters().add<TestDial>("TTestDial", std::make_unique<TestDialAdapter>());

    Form* form = app().createForm<Form>("frmDials");
    form->setClientSize(320, 200);
    auto* dial = form->add<TestDial>("dial");
    dial->setBounds(10, 10, 80, 30);
    dial->setHint("Номер кассы");
    dial->setValue(3);
    auto* bigDial = form->add<TestBigDial>("bigDial");
    bigDial->setBounds(100, 10, 80, 30);
    auto* codes = form->add<TestCodePanel>("pnlCodes");
    codes->setBounds(10, 60, 300, 100);
    codes->setBevelOuter(Bevel::Lowered);
    auto* code = codes->add<Label>("lblCode");
    code->setBounds(8, 8, 200, 20);
    code->setCaption("Код: 4607");

    // The nearest class of the ancestry that has an adapter wins.
    EXPECT_EQ(&qt::adapters().find(*dial), qt::adapters().findByName("TTestDial"));
    EXPECT_EQ(&qt::adapters().find(*bigDial), qt::adapters().findByName("TTestDial"));
    EXPECT_EQ(&qt::adapters().find(*codes), qt::adapters().findByName("TPanel"));

    form->show();
    auto* q = qobject_cast<QPushButton*>(presenter->widgetOf(*dial));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->objectName(), "testDial");
    EXPECT_EQ(q->text(), "3");
    // What every widget gets comes with it: place, hint, visibility.
    EXPECT_EQ(q->geometry(), QRect(10, 10, 80, 30));
    EXPECT_EQ(q->toolTip(), "Номер кассы");
    EXPECT_TRUE(q->isVisible());
    // The model reaches the widget, and the widget the model.
    dial->setValue(5);
    EXPECT_EQ(q->text(), "5");
    QTest::mouseClick(q, Qt::LeftButton);
    EXPECT_EQ(dial->value(), 6);
    EXPECT_EQ(q->text(), "6");
    dial->setVisible(false);
    EXPECT_FALSE(q->isVisible());

    auto* big = qobject_cast<QPushButton*>(presenter->widgetOf(*bigDial));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->objectName(), "testDial");

    // The code panel is a panel on screen, with its children inside.
    auto* frame = qobject_cast<QFrame*>(presenter->widgetOf(*codes));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frameShape(), QFrame::Panel);
    EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
    auto* label = qobject_cast<QLabel*>(presenter->widgetOf(*code));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->parentWidget(), frame);
    EXPECT_EQ(label->text(), "Код: 4607");
    codes->setBevelOuter(Bevel::Raised);
    EXPECT_EQ(frame->frameShadow(), QFrame::Raised);

    app().reset();
    presenter.reset();
}

// A page control of several tab rows wraps its tabs into the width it has:
// the bar grows by rows and every tab stays inside it; a click on a tab of
// the second row opens its page. Off, the tabs keep one row.
TEST(QtAdapter, APageControlOfSeveralLinesWrapsItsTabsIntoRows) {
    app().reset();
    auto presenter = std::make_unique<qt::QtPresenter>();
    Form* form = app().createForm<Form>("frmPages");
    form->setClientSize(300, 240);
    auto* pages = form->add<PageControl>("pctrl");
    pages->setBounds(0, 0, 300, 240);
    for (int i = 0; i < 12; ++i) pages->addPage("ts" + std::to_string(i), "Страница " + std::to_string(i + 1));
    pages->setActivePageIndex(0);
    form->show();
    auto* tabs = qobject_cast<QTabWidget*>(presenter->widgetOf(*pages));
    ASSERT_TRUE(tabs);
    QTabBar* bar = tabs->tabBar();
    const int oneRow = bar->tabRect(0).height(), firstWidth = bar->tabRect(0).width();
    ASSERT_GT(oneRow, 0);
    EXPECT_LT(bar->height(), 2 * oneRow);

    pages->setMultiLine(true);
    QApplication::processEvents();
    EXPECT_GE(bar->height(), 3 * oneRow);
    EXPECT_LE(bar->width(), tabs->width());
    // The last tab stands on a lower row; clicking it opens its page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(firstWidth / 2, bar->height() - oneRow / 2));
    EXPECT_GT(pages->activePageIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), pages->activePageIndex());
    EXPECT_TRUE(presenter->grab(*form).save(QString::fromStdString(std::string(QX_SCREENSHOT_DIR) + "/page-control-tab-rows.png")));

    pages->setMultiLine(false);
    QApplication::processEvents();
    EXPECT_LT(bar->height(), 2 * oneRow);

    app().reset();
    presenter.reset();
}
