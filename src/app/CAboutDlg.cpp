/*
 * Fills the dialog once, in the constructor, with a single column of widgets that the dialog owns
 * as their Qt parent and deletes with itself.
 */
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/NaHyperLinkText.h"

QString CAboutDlg::makerUrl() {
    return QStringLiteral("https://www.tarnwick.example/");
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("アプリケーション情報"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Velmora ver 1.21"), this));
    layout->addWidget(
        new QLabel(QStringLiteral("Copyright (C) Tarnwick. All rights reserved."), this));
    link_ = new NaHyperLinkText(QStringLiteral("Tarnwick"), this);
    link_->setLink(makerUrl());
    layout->addWidget(link_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK only makes the button box emit a signal; without this connection the click would leave
    // the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
