<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutDialog</name>
    <message>
        <source>Versions</source>
        <translation>Versionen</translation>
    </message>
    <message>
        <source>Visit the home page</source>
        <translation>Zur Homepage</translation>
    </message>
    <message>
        <source>Open the help</source>
        <translation>Hilfe öffnen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Converts Publisher documents into professional-quality PDF files.</source>
        <translation>Konvertiert Publisher-Dokumente in PDF-Dateien in professioneller Qualität.</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>No program could open %1. Please type the address into a web browser.</source>
        <translation>Kein Programm konnte %1 öffnen. Bitte geben Sie die Adresse in einem Webbrowser ein.</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>tessal: the window needs a display (DISPLAY or WAYLAND_DISPLAY).
To convert without one: tessal -i document.pub -o document.pdf
</source>
        <translation>tessal: Das Fenster braucht eine Anzeige (DISPLAY oder WAYLAND_DISPLAY).
Ohne Anzeige konvertieren: tessal -i dokument.pub -o dokument.pdf
</translation>
    </message>
    <message>
        <source>Another Tessaline is running and did not answer.
</source>
        <translation>Ein anderes Tessaline läuft und hat nicht geantwortet.
</translation>
    </message>
    <message>
        <source>tessal: %1 The window opens without its single-instance guard.
</source>
        <translation>tessal: %1 Das Fenster öffnet sich ohne den Schutz vor einer zweiten Instanz.
</translation>
    </message>
</context>
<context>
    <name>ColorsPage</name>
    <message>
        <source>Convert CMYK Images to RGB</source>
        <translation>CMYK-Bilder in RGB umwandeln</translation>
    </message>
    <message>
        <source>Preserve Overprint Settings</source>
        <translation>Überdrucken-Einstellungen beibehalten</translation>
    </message>
    <message>
        <source>Preserve Transfer Functions</source>
        <translation>Transferfunktionen beibehalten</translation>
    </message>
    <message>
        <source>Preserve Halftone Information</source>
        <translation>Rasterinformationen beibehalten</translation>
    </message>
    <message>
        <source>Colors Options</source>
        <translation>Farboptionen</translation>
    </message>
    <message>
        <source>Color Model:</source>
        <translation>Farbmodell:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>-f needs the number of the first page to convert.</source>
        <translation>-f braucht die Nummer der ersten Seite, die konvertiert wird.</translation>
    </message>
    <message>
        <source>-l needs the number of the last page to convert.</source>
        <translation>-l braucht die Nummer der letzten Seite, die konvertiert wird.</translation>
    </message>
    <message>
        <source>-i needs the name of the PUB file to convert.</source>
        <translation>-i braucht den Namen der PUB-Datei, die konvertiert wird.</translation>
    </message>
    <message>
        <source>-o needs the name of the PDF file to write.</source>
        <translation>-o braucht den Namen der PDF-Datei, die geschrieben wird.</translation>
    </message>
    <message>
        <source>-d needs the folder that takes the PDF files.</source>
        <translation>-d braucht den Ordner, in den die PDF-Dateien kommen.</translation>
    </message>
    <message>
        <source>-j needs how many documents to convert at a time.</source>
        <translation>-j braucht die Zahl der Dokumente, die gleichzeitig konvertiert werden.</translation>
    </message>
    <message>
        <source>tessal: stopped by %1</source>
        <translation>tessal: durch %1 angehalten</translation>
    </message>
    <message>
        <source>%1 exists; -r replaces it.</source>
        <translation>%1 ist bereits vorhanden; -r ersetzt die Datei.</translation>
    </message>
    <message>
        <source>tessal: %1: not converted: %2</source>
        <translation>tessal: %1: nicht konvertiert: %2</translation>
    </message>
    <message>
        <source>tessal: the log %1 could not be written.</source>
        <translation>tessal: Das Protokoll %1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>tessal: %1: failed: %2</source>
        <translation>tessal: %1: fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>tessal: %1</source>
        <translation>tessal: %1</translation>
    </message>
    <message>
        <source>The output path is longer than the system allows (%1).</source>
        <translation>Der Ausgabepfad ist länger, als das System erlaubt (%1).</translation>
    </message>
    <message>
        <source>The output folder&apos;s path is longer than the system allows (%1).</source>
        <translation>Der Pfad des Ausgabeordners ist länger, als das System erlaubt (%1).</translation>
    </message>
    <message>
        <source>The path of the document is longer than the system allows (%1).</source>
        <translation>Der Pfad des Dokuments ist länger, als das System erlaubt (%1).</translation>
    </message>
    <message>
        <source>converting %1</source>
        <translation>konvertiere %1</translation>
    </message>
    <message>
        <source>%1 is a folder, not a PUB file. To convert the PUB files in it: tessal -d &lt;folder for the PDF files&gt; %1</source>
        <translation>%1 ist ein Ordner, keine PUB-Datei. So werden die PUB-Dateien darin konvertiert: tessal -d &lt;Ordner für die PDF-Dateien&gt; %1</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 existiert nicht.</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2.</source>
        <translation>%1 kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>tessal: cannot make the folder %1; nothing was converted.</source>
        <translation>tessal: Der Ordner %1 kann nicht angelegt werden; nichts wurde konvertiert.</translation>
    </message>
    <message>
        <source>%1: skipped: %2 is the PDF of %3 too.</source>
        <translation>%1: übersprungen: %2 ist auch die PDF-Datei von %3.</translation>
    </message>
    <message>
        <source>%1: skipped: %2 exists; -r replaces it.</source>
        <translation>%1: übersprungen: %2 ist bereits vorhanden; -r ersetzt die Datei.</translation>
    </message>
    <message>
        <source>%1: failed: %2</source>
        <translation>%1: fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>%1: converted into %2</source>
        <translation>%1: konvertiert in %2</translation>
    </message>
    <message>
        <source>%1: stopped</source>
        <translation>%1: angehalten</translation>
    </message>
    <message>
        <source>tessal: %1 converted, %2 failed, %3 skipped</source>
        <translation>tessal: %1 konvertiert, %2 fehlgeschlagen, %3 übersprungen</translation>
    </message>
    <message>
        <source>, %1 could not be read</source>
        <translation>, %1 nicht lesbar</translation>
    </message>
    <message>
        <source>, %1 stopped</source>
        <translation>, %1 angehalten</translation>
    </message>
    <message>
        <source>; the PDF files are in %1</source>
        <translation>; die PDF-Dateien liegen in %1</translation>
    </message>
    <message>
        <source>%1 %2: the number is too large.</source>
        <translation>%1 %2: Die Zahl ist zu groß.</translation>
    </message>
    <message>
        <source>%1 %2: &quot;%2&quot; is not a whole number.</source>
        <translation>%1 %2: „%2“ ist keine ganze Zahl.</translation>
    </message>
    <message>
        <source>%1 %2: &quot;%2&quot; is not a number.</source>
        <translation>%1 %2: „%2“ ist keine Zahl.</translation>
    </message>
    <message>
        <source>%1 needs a value.</source>
        <translation>%1 braucht einen Wert.</translation>
    </message>
    <message>
        <source>unknown option %1 is ignored</source>
        <translation>unbekannte Option %1 wird nicht beachtet</translation>
    </message>
    <message>
        <source>-j needs a number of at least 1.</source>
        <translation>-j braucht eine Zahl von mindestens 1.</translation>
    </message>
    <message>
        <source>The first page (%1) comes after the last page (%2): nothing to convert.</source>
        <translation>Die erste Seite (%1) kommt nach der letzten Seite (%2): Es gibt nichts zu konvertieren.</translation>
    </message>
    <message>
        <source>-o names one PDF; with -d every PDF is named after its document.</source>
        <translation>-o nennt eine einzige PDF-Datei; mit -d wird jede PDF-Datei nach ihrem Dokument benannt.</translation>
    </message>
    <message>
        <source>%1 is ignored: -i names the document</source>
        <translation>%1 wird nicht beachtet: -i nennt das Dokument</translation>
    </message>
    <message>
        <source>Three or more documents need a folder for their PDFs: tessal -d &lt;folder&gt; &lt;PUB File&gt;...</source>
        <translation>Drei oder mehr Dokumente brauchen einen Ordner für ihre PDF-Dateien: tessal -d &lt;Ordner&gt; &lt;PUB-Datei&gt;...</translation>
    </message>
    <message>
        <source>The PDF is named twice: by -o and after the document.</source>
        <translation>Die PDF-Datei ist doppelt benannt: mit -o und nach dem Dokument.</translation>
    </message>
    <message>
        <source>--pdfa needs the conformance level: 2b or 2a.</source>
        <translation>--pdfa braucht die Konformitätsstufe: 2b oder 2a.</translation>
    </message>
    <message>
        <source>Usage: tessal [Option] &lt;PUB File&gt; [&lt;PDF File&gt;]<byte value="xd"/>
-f &lt;page number&gt; : First page to be converted<byte value="xd"/>
-l &lt;page number&gt; : Last page to be converted<byte value="xd"/>
-r               : Overwrite an existing destination file without prompting to confirm<byte value="xd"/>
-h or -?         : Print usage information<byte value="xd"/>
-i &lt;input PUB file name&gt;   : PUB file will be converted<byte value="xd"/>
-o &lt;output PDF file name&gt;  : PDF file will be generated<byte value="xd"/>
<byte value="xd"/>
For example      : <byte value="xd"/>
	tessal -i /home/me/a.pub<byte value="xd"/>
	tessal -i /home/me/a.pub -o /home/me/a.pdf<byte value="xd"/>
	tessal -f 5 -l 8 -i /home/me/a.pub -o /home/me/a.pdf<byte value="xd"/>
	tessal -f 1 -l 1 -r -i /home/me/a.pub -o /home/me/a.pdf<byte value="xd"/>
<byte value="xd"/>
-d &lt;folder&gt;      : Convert every PUB file named, and every one in a named<byte value="xd"/>
                   folder, into this folder<byte value="xd"/>
-j &lt;number&gt;      : Documents converted at a time (default: one per core)<byte value="xd"/>
--help           : Print usage information on standard output<byte value="xd"/>
--version        : Print the version<byte value="xd"/>
--no-tags        : Write the PDF without tags for accessibility<byte value="xd"/>
--pdfa &lt;2b|2a&gt;   : Write an archival PDF/A-2b or PDF/A-2a file<byte value="xd"/>
<byte value="xd"/>
For example      : <byte value="xd"/>
	tessal -d /home/me/pdf /home/me/a.pub /home/me/b.pub<byte value="xd"/>
	tessal -j 4 -r -d /home/me/pdf /home/me/documents<byte value="xd"/>
</source>
        <translation>Aufruf: tessal [Option] &lt;PUB-Datei&gt; [&lt;PDF-Datei&gt;]<byte value="xd"/>
-f &lt;Seitenzahl&gt;  : Erste Seite, die konvertiert wird<byte value="xd"/>
-l &lt;Seitenzahl&gt;  : Letzte Seite, die konvertiert wird<byte value="xd"/>
-r               : Eine vorhandene Zieldatei ohne Rückfrage ersetzen<byte value="xd"/>
-h oder -?       : Hilfe zum Aufruf ausgeben<byte value="xd"/>
-i &lt;PUB-Eingabedatei&gt;      : Diese PUB-Datei wird konvertiert<byte value="xd"/>
-o &lt;PDF-Ausgabedatei&gt;      : Diese PDF-Datei wird geschrieben<byte value="xd"/>
<byte value="xd"/>
Zum Beispiel     : <byte value="xd"/>
	tessal -i /home/ich/a.pub<byte value="xd"/>
	tessal -i /home/ich/a.pub -o /home/ich/a.pdf<byte value="xd"/>
	tessal -f 5 -l 8 -i /home/ich/a.pub -o /home/ich/a.pdf<byte value="xd"/>
	tessal -f 1 -l 1 -r -i /home/ich/a.pub -o /home/ich/a.pdf<byte value="xd"/>
<byte value="xd"/>
-d &lt;Ordner&gt;      : Jede genannte PUB-Datei (und jede in einem genannten Ordner)<byte value="xd"/>
                   in diesen Ordner konvertieren<byte value="xd"/>
-j &lt;Anzahl&gt;      : Dokumente, die gleichzeitig konvertiert werden<byte value="xd"/>
                   (Vorgabe: eins je Prozessorkern)<byte value="xd"/>
--help           : Hilfe zum Aufruf auf der Standardausgabe ausgeben<byte value="xd"/>
--version        : Die Version ausgeben<byte value="xd"/>
--no-tags        : Die PDF-Datei ohne Tags für Barrierefreiheit schreiben<byte value="xd"/>
--pdfa &lt;2b|2a&gt;   : Eine Archiv-Datei nach PDF/A-2b oder PDF/A-2a schreiben<byte value="xd"/>
<byte value="xd"/>
Zum Beispiel     : <byte value="xd"/>
	tessal -d /home/ich/pdf /home/ich/a.pub /home/ich/b.pub<byte value="xd"/>
	tessal -j 4 -r -d /home/ich/pdf /home/ich/dokumente<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>--pdfa %1: the conformance level is 2b or 2a.</source>
        <translation>--pdfa %1: Die Konformitätsstufe ist 2b oder 2a.</translation>
    </message>
    <message>
        <source>tessal: %1: not converted: its name is not text (UTF-8); rename it.</source>
        <translation>tessal: %1: nicht konvertiert: Sein Name ist kein Text (UTF-8); benennen Sie es um.</translation>
    </message>
    <message>
        <source>, %1 not converted for their names</source>
        <translation>, %1 wegen ihrer Namen nicht konvertiert</translation>
    </message>
</context>
<context>
    <name>CompressionPage</name>
    <message>
        <source>Color Images</source>
        <translation>Farbbilder</translation>
    </message>
    <message>
        <source>Grayscale Images</source>
        <translation>Graustufenbilder</translation>
    </message>
    <message>
        <source>Monochrome Images</source>
        <translation>Schwarzweißbilder</translation>
    </message>
    <message>
        <source>PDF compression</source>
        <translation>PDF-Komprimierung</translation>
    </message>
    <message>
        <source>Compress Text Objects</source>
        <translation>Textobjekte komprimieren</translation>
    </message>
    <message>
        <source>Compress</source>
        <translation>Komprimieren</translation>
    </message>
    <message>
        <source>Resample</source>
        <translation>Neu berechnen</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>%1: Compress</source>
        <translation>%1: Komprimieren</translation>
    </message>
    <message>
        <source>%1: Resample</source>
        <translation>%1: Neu berechnen</translation>
    </message>
    <message>
        <source>%1: compression method</source>
        <translation>%1: Komprimierungsverfahren</translation>
    </message>
    <message>
        <source>%1: downsampling method</source>
        <translation>%1: Verfahren der Neuberechnung</translation>
    </message>
    <message>
        <source>%1: Resolution</source>
        <translation>%1: Auflösung</translation>
    </message>
</context>
<context>
    <name>ConversionDialogue</name>
    <message>
        <source>To convert documents, please install the Quillset Driver.
If you have not downloaded it yet, you can download it free of charge from %1.
Do you want to download it now?</source>
        <translation>Um Dokumente zu konvertieren, installieren Sie bitte den Quillset-Treiber.
Falls Sie ihn noch nicht heruntergeladen haben, können Sie ihn kostenlos von %1 herunterladen.
Möchten Sie ihn jetzt herunterladen?</translation>
    </message>
    <message>
        <source>No Quillset Driver found</source>
        <translation>Kein Quillset-Treiber gefunden</translation>
    </message>
    <message>
        <source>The virtual printer is not installed. Please reinstall the program.</source>
        <translation>Der virtuelle Drucker ist nicht installiert. Bitte installieren Sie das Programm neu.</translation>
    </message>
    <message>
        <source>Do you want to replace the file %1?</source>
        <translation>Möchten Sie die Datei %1 ersetzen?</translation>
    </message>
    <message>
        <source>%1 is a link to %2. The link is replaced by the PDF; %2 stays as it is.</source>
        <translation>%1 ist eine Verknüpfung auf %2. Die Verknüpfung wird durch die PDF-Datei ersetzt; %2 bleibt, wie es ist.</translation>
    </message>
    <message>
        <source>Cannot write %1: %2.</source>
        <translation>%1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>The file %1 that the PDF goes into is in use. Please try again later.</source>
        <translation>Die Datei %1, in die die PDF-Datei geschrieben wird, wird gerade verwendet. Bitte versuchen Sie es später noch einmal.</translation>
    </message>
</context>
<context>
    <name>FolderPicker</name>
    <message>
        <source>Browse For Folder</source>
        <translation>Ordner suchen</translation>
    </message>
    <message>
        <source>Current Selected:</source>
        <translation>Aktuell ausgewählt:</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 ist kein Ordner.</translation>
    </message>
</context>
<context>
    <name>FontsPage</name>
    <message>
        <source>Font Options</source>
        <translation>Schriftoptionen</translation>
    </message>
    <message>
        <source>Embed all Fonts</source>
        <translation>Alle Schriften einbetten</translation>
    </message>
    <message>
        <source>Subset fonts when the percentage of characters used is below:</source>
        <translation>Nur verwendete Zeichen einbetten, wenn der Anteil verwendeter Zeichen unter diesem Wert liegt:</translation>
    </message>
    <message>
        <source>Subset fonts below this percentage of used characters</source>
        <translation>Nur verwendete Zeichen einbetten unter diesem Anteil verwendeter Zeichen</translation>
    </message>
    <message>
        <source>Enter an integer.</source>
        <translation>Geben Sie eine ganze Zahl ein.</translation>
    </message>
    <message>
        <source>Enter an integer between %1 and %2.</source>
        <translation>Geben Sie eine ganze Zahl von %1 bis %2 ein.</translation>
    </message>
</context>
<context>
    <name>HelpOpener</name>
    <message>
        <source>The help pages are not installed: %1 was not found beside the program.</source>
        <translation>Die Hilfeseiten sind nicht installiert: %1 wurde neben dem Programm nicht gefunden.</translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <source>Tessaline Help</source>
        <translation>Tessaline-Hilfe</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>&amp;Forward</source>
        <translation>&amp;Vorwärts</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
</context>
<context>
    <name>LogFolderBox</name>
    <message>
        <source>No program could open the log folder. The log files are in:</source>
        <translation>Kein Programm konnte den Protokollordner öffnen. Die Protokolldateien liegen in:</translation>
    </message>
    <message>
        <source>&amp;Copy Path</source>
        <translation>Pfad &amp;kopieren</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Converting %1</source>
        <translation>Konvertiere %1</translation>
    </message>
    <message>
        <source>%1 exists and was kept.</source>
        <translation>%1 ist bereits vorhanden und wurde behalten.</translation>
    </message>
</context>
<context>
    <name>MainWindowBase</name>
    <message>
        <source>%1 converted, %2 failed, %3 skipped.</source>
        <translation>%1 konvertiert, %2 fehlgeschlagen, %3 übersprungen.</translation>
    </message>
    <message>
        <source>Convert operation completed: %1</source>
        <translation>Konvertierung abgeschlossen: %1</translation>
    </message>
    <message>
        <source>Convert operation stopped: %1 %2 not converted yet.</source>
        <translation>Konvertierung angehalten: %1 %2 noch nicht konvertiert.</translation>
    </message>
    <message>
        <source>The list is empty: add Publisher documents first.</source>
        <translation>Die Liste ist leer: Fügen Sie zuerst Publisher-Dokumente hinzu.</translation>
    </message>
    <message>
        <source>No convert operation needed: every document in the list is converted.</source>
        <translation>Keine Konvertierung nötig: Jedes Dokument der Liste ist bereits konvertiert.</translation>
    </message>
    <message>
        <source>%1 is in the list already.</source>
        <translation>%1 ist bereits in der Liste.</translation>
    </message>
    <message>
        <source>%1 of the documents were in the list already.</source>
        <translation>%1 der Dokumente waren bereits in der Liste.</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Dateien: %1</translation>
    </message>
    <message>
        <source>%1 converted, %2 failed, %3 skipped</source>
        <translation>%1 konvertiert, %2 fehlgeschlagen, %3 übersprungen</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Skipped: %1</source>
        <translation>Übersprungen: %1</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Converting</source>
        <translation>Wird konvertiert</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>&amp;Add File</source>
        <translation>Datei &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove File</source>
        <translation>Datei &amp;entfernen</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Dateipfad</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>+ Files</source>
        <translation>+ Dateien</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>Dateien hinzufügen</translation>
    </message>
    <message>
        <source>+ Folder</source>
        <translation>+ Ordner</translation>
    </message>
    <message>
        <source>Add Folder</source>
        <translation>Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Documents to convert</source>
        <translation>Zu konvertierende Dokumente</translation>
    </message>
    <message>
        <source>Publisher Files (*.pub)</source>
        <translation>Publisher-Dateien (*.pub)</translation>
    </message>
    <message>
        <source>Do you want to exit?</source>
        <translation>Möchten Sie das Programm beenden?</translation>
    </message>
    <message>
        <source>These documents were not added: their names are not text in this system&apos;s encoding (UTF-8), so no path names them. Rename them to convert them.

%1</source>
        <translation>Diese Dokumente wurden nicht hinzugefügt: Ihre Namen sind kein Text in der Kodierung dieses Systems (UTF-8), daher benennt sie kein Pfad. Benennen Sie sie um, um sie zu konvertieren.

%1</translation>
    </message>
</context>
<context>
    <name>OptionLists</name>
    <message>
        <source>Adobe Acrobat 3.0 (PDF 1.2)</source>
        <translation>Adobe Acrobat 3.0 (PDF 1.2)</translation>
    </message>
    <message>
        <source>Adobe Acrobat 4.0 (PDF 1.3)</source>
        <translation>Adobe Acrobat 4.0 (PDF 1.3)</translation>
    </message>
    <message>
        <source>Adobe Acrobat 5.0 (PDF 1.4)</source>
        <translation>Adobe Acrobat 5.0 (PDF 1.4)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Single Page</source>
        <translation>Einzelne Seite</translation>
    </message>
    <message>
        <source>Non-Zero Overprint</source>
        <translation>Überdrucken ungleich null</translation>
    </message>
    <message>
        <source>Full Overprint</source>
        <translation>Volles Überdrucken</translation>
    </message>
    <message>
        <source>Use Color Model Device RGB</source>
        <translation>Farbmodell Gerät RGB verwenden</translation>
    </message>
    <message>
        <source>Use Color Model Device CMYK</source>
        <translation>Farbmodell Gerät CMYK verwenden</translation>
    </message>
    <message>
        <source>Use Color Model Device Grayscale</source>
        <translation>Farbmodell Gerät Graustufen verwenden</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>JPEG-Maximum</source>
        <translation>JPEG-Maximal</translation>
    </message>
    <message>
        <source>JPEG-High</source>
        <translation>JPEG-Hoch</translation>
    </message>
    <message>
        <source>JPEG-Medium</source>
        <translation>JPEG-Mittel</translation>
    </message>
    <message>
        <source>JPEG-Low</source>
        <translation>JPEG-Niedrig</translation>
    </message>
    <message>
        <source>JPEG-Minimum</source>
        <translation>JPEG-Minimal</translation>
    </message>
    <message>
        <source>ZIP</source>
        <translation>ZIP</translation>
    </message>
    <message>
        <source>Downsample</source>
        <translation>Herunterrechnen</translation>
    </message>
    <message>
        <source>Average Downsample</source>
        <translation>Durchschnittlich herunterrechnen</translation>
    </message>
    <message>
        <source>CCITT Fax Compression</source>
        <translation>CCITT-Faxkomprimierung</translation>
    </message>
    <message>
        <source>Run-Length-Encoding</source>
        <translation>Lauflängenkodierung</translation>
    </message>
    <message>
        <source>PDF/A-2b (archival)</source>
        <translation>PDF/A-2b (Archiv)</translation>
    </message>
    <message>
        <source>PDF/A-2a (archival, tagged)</source>
        <translation>PDF/A-2a (Archiv, mit Tags)</translation>
    </message>
</context>
<context>
    <name>OptionsDialog</name>
    <message>
        <source>PDF Options</source>
        <translation>PDF-Optionen</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Option pages</source>
        <translation>Optionsseiten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Set Default</source>
        <translation>Standardwerte</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>PDF format</source>
        <translation>PDF-Format</translation>
    </message>
    <message>
        <source>Compress</source>
        <translation>Komprimierung</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>Farben</translation>
    </message>
    <message>
        <source>Fonts</source>
        <translation>Schriften</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>Are you sure you want to set the options to the default values?</source>
        <translation>Möchten Sie die Optionen wirklich auf die Standardwerte zurücksetzen?</translation>
    </message>
</context>
<context>
    <name>OutputPage</name>
    <message>
        <source>Output Folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Same folder as the original.</source>
        <translation>Derselbe Ordner wie das Original.</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>Anderer</translation>
    </message>
    <message>
        <source>Other output folder</source>
        <translation>Anderer Ausgabeordner</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>View the converted PDF.</source>
        <translation>Die konvertierte PDF-Datei anzeigen.</translation>
    </message>
    <message>
        <source>Send feedback</source>
        <translation>Rückmeldung senden</translation>
    </message>
    <message>
        <source>Choose the folder that takes the PDF files, or choose &quot;Same folder as the original&quot;.</source>
        <translation>Wählen Sie den Ordner für die PDF-Dateien oder „Derselbe Ordner wie das Original“.</translation>
    </message>
    <message>
        <source>The output folder must be a full path, such as %1.</source>
        <translation>Der Ausgabeordner muss ein vollständiger Pfad sein, zum Beispiel %1.</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder. Choose a folder for the PDF files.</source>
        <translation>%1 ist eine Datei, kein Ordner. Wählen Sie einen Ordner für die PDF-Dateien.</translation>
    </message>
    <message>
        <source>The output folder %1 does not exist and cannot be created. Choose another folder.</source>
        <translation>Der Ausgabeordner %1 existiert nicht und kann nicht angelegt werden. Wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>The output folder cannot be written to.</source>
        <translation>In den Ausgabeordner kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>PdfA</name>
    <message>
        <source>%1 cannot be encrypted or protected by passwords: turn security off or choose no PDF/A.</source>
        <translation>%1 kann nicht verschlüsselt oder mit Kennwörtern geschützt werden: Schalten Sie die Sicherheit aus oder wählen Sie kein PDF/A.</translation>
    </message>
    <message>
        <source>PDF/A-2a needs a tagged PDF: turn tags on or choose PDF/A-2b.</source>
        <translation>PDF/A-2a braucht ein PDF mit Tags: Schalten Sie die Tags ein oder wählen Sie PDF/A-2b.</translation>
    </message>
    <message>
        <source>PDF/A needs Ghostscript&apos;s sRGB colour profile (srgb.icc), which is not installed.</source>
        <translation>PDF/A braucht das sRGB-Farbprofil von Ghostscript (srgb.icc), das nicht installiert ist.</translation>
    </message>
</context>
<context>
    <name>PdfFormatPage</name>
    <message>
        <source>General Options</source>
        <translation>Allgemeine Optionen</translation>
    </message>
    <message>
        <source>Compatibility:</source>
        <translation>Kompatibilität:</translation>
    </message>
    <message>
        <source>Auto-Rotate Pages:</source>
        <translation>Seiten automatisch drehen:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Auflösung:</translation>
    </message>
    <message>
        <source>Overprint:</source>
        <translation>Überdrucken:</translation>
    </message>
    <message>
        <source>PDF/A is the PDF for long-term archives: fonts embedded, colours in sRGB, no encryption. PDF/A-2a also needs a tagged PDF.</source>
        <translation>PDF/A ist das PDF für die Langzeitarchivierung: Schriften eingebettet, Farben in sRGB, keine Verschlüsselung. PDF/A-2a braucht außerdem ein PDF mit Tags.</translation>
    </message>
    <message>
        <source>PDF/A:</source>
        <translation>PDF/A:</translation>
    </message>
    <message>
        <source>Tagged PDF for accessibility</source>
        <translation>PDF mit Tags für Barrierefreiheit</translation>
    </message>
    <message>
        <source>Gives the PDF its reading order, headings, lists, tables and the pictures&apos; alternative text, for screen readers and reflowing.</source>
        <translation>Gibt dem PDF seine Lesereihenfolge, Überschriften, Listen, Tabellen und die Alternativtexte der Bilder, für Bildschirmleser und Umfließen.</translation>
    </message>
</context>
<context>
    <name>PdfOptions</name>
    <message>
        <source>The owner password cannot be empty. Please set it in the PDF options (Security).</source>
        <translation>Das Besitzerkennwort darf nicht leer sein. Bitte legen Sie es in den PDF-Optionen fest (Sicherheit).</translation>
    </message>
    <message>
        <source>128-bit encryption needs PDF 1.4. Choose &quot;Adobe Acrobat 5.0 (PDF 1.4)&quot; or &quot;Low (40Bit)&quot; in the options.</source>
        <translation>128-Bit-Verschlüsselung braucht PDF 1.4. Wählen Sie in den Optionen „Adobe Acrobat 5.0 (PDF 1.4)“ oder „Niedrig (40 Bit)“.</translation>
    </message>
</context>
<context>
    <name>ProgressWindow</name>
    <message>
        <source>Converting</source>
        <translation>Konvertierung</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>%1 of %2 done</source>
        <translation>%1 von %2 fertig</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten...</translation>
    </message>
    <message>
        <source>Stopping: waiting for the documents in progress...</source>
        <translation>Wird angehalten: Warten auf die Dokumente in Arbeit...</translation>
    </message>
</context>
<context>
    <name>SecurityPage</name>
    <message>
        <source>Disallow printing the document</source>
        <translation>Drucken des Dokuments nicht erlauben</translation>
    </message>
    <message>
        <source>Disallow copying text and images</source>
        <translation>Kopieren von Text und Bildern nicht erlauben</translation>
    </message>
    <message>
        <source>Disallow changing the document</source>
        <translation>Ändern des Dokuments nicht erlauben</translation>
    </message>
    <message>
        <source>Disallow changing comments</source>
        <translation>Ändern von Kommentaren nicht erlauben</translation>
    </message>
    <message>
        <source>Allow printing in low resolution</source>
        <translation>Drucken in niedriger Auflösung erlauben</translation>
    </message>
    <message>
        <source>Allow filling in form fields</source>
        <translation>Ausfüllen von Formularfeldern erlauben</translation>
    </message>
    <message>
        <source>Allow screen readers</source>
        <translation>Bildschirmleseprogramme erlauben</translation>
    </message>
    <message>
        <source>Allow assembling the document</source>
        <translation>Zusammenstellen des Dokuments erlauben</translation>
    </message>
    <message>
        <source>Security Options</source>
        <translation>Sicherheitsoptionen</translation>
    </message>
    <message>
        <source>Use security</source>
        <translation>Sicherheit verwenden</translation>
    </message>
    <message>
        <source>Encryption Level</source>
        <translation>Verschlüsselungsstufe</translation>
    </message>
    <message>
        <source>Low (40Bit)</source>
        <translation>Niedrig (40 Bit)</translation>
    </message>
    <message>
        <source>High (128 Bit)</source>
        <translation>Hoch (128 Bit)</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Kennwörter</translation>
    </message>
    <message>
        <source>User Password:</source>
        <translation>Benutzerkennwort:</translation>
    </message>
    <message>
        <source>Owner Password:</source>
        <translation>Besitzerkennwort:</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Berechtigungen</translation>
    </message>
</context>
<context>
    <name>ShellHelpers</name>
    <message>
        <source>No program could open the address. Please type &quot;%1&quot; into the address bar of a web browser and press Enter.</source>
        <translation>Kein Programm konnte die Adresse öffnen. Bitte geben Sie „%1“ in die Adressleiste eines Webbrowsers ein und drücken Sie die Eingabetaste.</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>&amp;About Tessaline...</source>
        <translation>&amp;Über Tessaline...</translation>
    </message>
    <message>
        <source>Add Publisher documents, then press Convert to make PDF files.</source>
        <translation>Fügen Sie Publisher-Dokumente hinzu und klicken Sie dann auf Konvertieren, um PDF-Dateien zu erstellen.</translation>
    </message>
    <message>
        <source>Files: 0</source>
        <translation>Dateien: 0</translation>
    </message>
    <message>
        <source>0 converted, 0 failed, 0 skipped</source>
        <translation>0 konvertiert, 0 fehlgeschlagen, 0 übersprungen</translation>
    </message>
    <message>
        <source>Add documents to the conversion list</source>
        <translation>Dokumente zur Konvertierungsliste hinzufügen</translation>
    </message>
    <message>
        <source>Add every document of a folder to the conversion list</source>
        <translation>Alle Dokumente eines Ordners zur Konvertierungsliste hinzufügen</translation>
    </message>
    <message>
        <source>Convert the files now</source>
        <translation>Die Dateien jetzt konvertieren</translation>
    </message>
    <message>
        <source>Settings for converting</source>
        <translation>Einstellungen für die Konvertierung</translation>
    </message>
    <message>
        <source>Open the log folder</source>
        <translation>Den Protokollordner öffnen</translation>
    </message>
    <message>
        <source>Get help</source>
        <translation>Hilfe anzeigen</translation>
    </message>
    <message>
        <source>About this program</source>
        <translation>Über dieses Programm</translation>
    </message>
    <message>
        <source>Exit the program</source>
        <translation>Das Programm beenden</translation>
    </message>
</context>
<context>
    <name>UsageDialog</name>
    <message>
        <source>Command line usage</source>
        <translation>Aufruf auf der Befehlszeile</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
