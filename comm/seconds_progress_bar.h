#pragma once
// The progress bar of the search and connect dialogs: the seconds a run has taken, up to its limit.
// A run mostly ends long before the limit, so a percentage of it would read as the run's progress.
class QProgressBar;
class QWidget;

QProgressBar* NewSecondsProgressBar(int LimitSeconds, QWidget* Parent);
