#include "project/save_advice.h"

QString NothingLost(bool Changes)
{
    return Changes ? QStringLiteral("\r\rNothing was lost: every change is still in the open project. ")
                   : QStringLiteral("\r\rNothing was lost: the open project is as it was. ");
}

QString SaveAdvice(TWriteRefusal Refusal, TSaveWay Way)
{
    const bool intoTheFile = Way == TSaveWay::IntoTheFile;
    // Said after the step that mends the cause: the same save once more.
    const QString again = intoTheFile ? QStringLiteral("save again") : QStringLiteral("save under this name again");
    const QString elsewhere = intoTheFile ? QStringLiteral("save the project on another medium (\"Save as\")")
                                          : QStringLiteral("choose a folder on another medium");
    switch (Refusal) {
    case TWriteRefusal::NameTooLong:
        return intoTheFile ? QStringLiteral("Save the project under a shorter name (\"Save as\").")
                           : QStringLiteral("Choose a shorter name.");
    case TWriteRefusal::FolderMissing:
        return intoTheFile ? QStringLiteral("Save the project into another folder (\"Save as\"), or put the folder "
                                            "back and save again.")
                           : QStringLiteral("Create the folder and save under this name again, or choose another "
                                            "folder.");
    case TWriteRefusal::ReadOnlyVolume:
        return QStringLiteral("Its medium is read-only (write-protected, or mounted for reading only): make it "
                              "writable and ") +
               again + QStringLiteral(", or ") + elsewhere + QLatin1Char('.');
    case TWriteRefusal::VolumeFull:
        return QStringLiteral("Free some space on its medium and ") + again + QStringLiteral(", or ") + elsewhere +
               QLatin1Char('.');
    case TWriteRefusal::NotOwner:
        return QStringLiteral("The file is another user's, and in this folder only its owner may replace it: ask "
                              "the owner to remove it and save under this name again, or choose another name.");
    case TWriteRefusal::FolderNotWritable:
        return QStringLiteral("Make the folder writable, or ask its owner to, and ") + again +
               (intoTheFile ? QStringLiteral("; or save the project into another folder (\"Save as\").")
                            : QStringLiteral("; or choose another folder."));
    case TWriteRefusal::FileNotWritable:
        return QStringLiteral("Make the file writable, or ask its owner to, and ") + again +
               (intoTheFile ? QStringLiteral("; or save the project under another name (\"Save as\").")
                            : QStringLiteral("; or choose another name."));
    case TWriteRefusal::MediumFault:
        return QStringLiteral("Check the medium and its connection and ") + again + QStringLiteral(", or ") +
               elsewhere + QLatin1Char('.');
    case TWriteRefusal::Other:
        break;
    }
    return intoTheFile ? QStringLiteral("Save again, save the project under another name (\"Save as\"), or discard "
                                        "the changes.")
                       : QStringLiteral("Save under this name again, or choose another name.");
}
