<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CoreTexts</name>
    <message>
        <source>JPEG Bitmap (*.jpg)</source>
        <translation>JPEG-Bild (*.jpg)</translation>
    </message>
    <message>
        <source>Windows Bitmap (*.bmp)</source>
        <translation>Windows-Bitmap (*.bmp)</translation>
    </message>
    <message>
        <source>Animated GIF (*.gif)</source>
        <translation>Animiertes GIF (*.gif)</translation>
    </message>
    <message>
        <source>Still GIF (*.gif)</source>
        <translation>Einzelbild-GIF (*.gif)</translation>
    </message>
    <message>
        <source>Targa Bitmap (*.tga)</source>
        <translation>Targa-Bild (*.tga)</translation>
    </message>
    <message>
        <source>TIFF Bitmap (*.tif)</source>
        <translation>TIFF-Bild (*.tif)</translation>
    </message>
    <message>
        <source>PaintBrush (*.pcx)</source>
        <translation>PaintBrush-Bild (*.pcx)</translation>
    </message>
    <message>
        <source>Portable Network Graphics (*.png)</source>
        <translation>PNG-Grafik (*.png)</translation>
    </message>
    <message>
        <source>Windows Icon (*.ico)</source>
        <translation>Windows-Symbol (*.ico)</translation>
    </message>
    <message>
        <source>JPEG Bitmap (JPG)</source>
        <translation>JPEG-Bild (JPG)</translation>
    </message>
    <message>
        <source>CompuServe Bitmap (GIF)</source>
        <translation>CompuServe-Bild (GIF)</translation>
    </message>
    <message>
        <source>TIFF Bitmap (TIF)</source>
        <translation>TIFF-Bild (TIF)</translation>
    </message>
    <message>
        <source>PaintBrush (PCX)</source>
        <translation>PaintBrush-Bild (PCX)</translation>
    </message>
    <message>
        <source>Portable Network Graphics (PNG)</source>
        <translation>PNG-Grafik (PNG)</translation>
    </message>
    <message>
        <source>Windows Bitmap (BMP)</source>
        <translation>Windows-Bitmap (BMP)</translation>
    </message>
    <message>
        <source>OS/2 Bitmap (BMP)</source>
        <translation>OS/2-Bitmap (BMP)</translation>
    </message>
    <message>
        <source>Targa Bitmap (TGA)</source>
        <translation>Targa-Bild (TGA)</translation>
    </message>
    <message>
        <source>Portable PixMap (PXM)</source>
        <translation>Portable-Pixmap (PXM)</translation>
    </message>
    <message>
        <source>Portable PixMap (PPM)</source>
        <translation>Portable-Pixmap (PPM)</translation>
    </message>
    <message>
        <source>Portable GreyMap (PGM)</source>
        <translation>Portable-Graustufenbild (PGM)</translation>
    </message>
    <message>
        <source>Portable Bitmap (PBM)</source>
        <translation>Portable-Bitmap (PBM)</translation>
    </message>
    <message>
        <source>JPEG2000 (JP2)</source>
        <translation>JPEG 2000-Bild (JP2)</translation>
    </message>
    <message>
        <source>JPEG2000 Code Stream (J2K)</source>
        <translation>JPEG 2000-Codestream (J2K)</translation>
    </message>
    <message>
        <source>Multipage PCX (DCX)</source>
        <translation>Mehrseitiges PCX (DCX)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ohne</translation>
    </message>
    <message>
        <source>Black&amp;White</source>
        <translation>Schwarzweiß</translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation>Graustufen</translation>
    </message>
    <message>
        <source>Emboss</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Invertieren</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Weichzeichnen</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Schärfen</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Rauschen</translation>
    </message>
    <message>
        <source>Brighten</source>
        <translation>Aufhellen</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Task has been finished.
Do you want to open output folder?</source>
        <translation>Die Aufgabe ist abgeschlossen.
Möchten Sie den Ausgabeordner öffnen?</translation>
    </message>
    <message>
        <source>Please select output folder!</source>
        <translation>Bitte wählen Sie einen Ausgabeordner!</translation>
    </message>
    <message>
        <source>Error! current path is disabled!</source>
        <translation>Fehler! Der aktuelle Pfad ist nicht verwendbar!</translation>
    </message>
    <message>
        <source>Please input video file.</source>
        <translation>Bitte geben Sie eine Videodatei an.</translation>
    </message>
    <message>
        <source>Cannot do convert, Error: </source>
        <translation>Umwandlung nicht möglich, Fehler: </translation>
    </message>
    <message>
        <source>
already exist,overwrite currently file?</source>
        <translation>
existiert bereits. Die vorhandene Datei überschreiben?</translation>
    </message>
    <message>
        <source>Time Error: It may cause by the reasons below.
1. Incorrect time format.
2. Start point shouldn&apos;t be longer than End point.</source>
        <translation>Zeitfehler: Mögliche Ursachen sind:
1. Falsches Zeitformat.
2. Der Startpunkt darf nicht nach dem Endpunkt liegen.</translation>
    </message>
    <message>
        <source>Animated GIF</source>
        <translation>Animiertes GIF</translation>
    </message>
    <message>
        <source>Still GIF</source>
        <translation>Einzelbild-GIF</translation>
    </message>
    <message>
        <source>Black/White</source>
        <translation>Schwarzweiß</translation>
    </message>
    <message>
        <source>Launch error, please reinstall.</source>
        <translation>Startfehler, bitte installieren Sie Velmora neu.</translation>
    </message>
    <message>
        <source>Fail to recognize the video format!</source>
        <translation>Das Videoformat wurde nicht erkannt!</translation>
    </message>
    <message>
        <source>WebP Image (*.webp)</source>
        <translation>WebP-Bild (*.webp)</translation>
    </message>
    <message>
        <source>AVIF Image (*.avif)</source>
        <translation>AVIF-Bild (*.avif)</translation>
    </message>
    <message>
        <source>JPEG XL Image (*.jxl)</source>
        <translation>JPEG-XL-Bild (*.jxl)</translation>
    </message>
    <message>
        <source>Animated WebP (*.webp)</source>
        <translation>Animiertes WebP (*.webp)</translation>
    </message>
    <message>
        <source>Animated PNG (*.png)</source>
        <translation>Animiertes PNG (*.png)</translation>
    </message>
    <message>
        <source>WebP Image (WEBP)</source>
        <translation>WebP-Bild (WEBP)</translation>
    </message>
    <message>
        <source>AVIF Image (AVIF)</source>
        <translation>AVIF-Bild (AVIF)</translation>
    </message>
    <message>
        <source>JPEG XL Image (JXL)</source>
        <translation>JPEG-XL-Bild (JXL)</translation>
    </message>
    <message>
        <source>Animated WebP</source>
        <translation>Animiertes WebP</translation>
    </message>
</context>
<context>
    <name>MainWindowKeys</name>
    <message>
        <source>Video file</source>
        <translation>Videodatei</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Open a video (Ctrl+O)</source>
        <translation>Ein Video öffnen (Strg+O)</translation>
    </message>
    <message>
        <source>Write the pictures (Ctrl+Enter)</source>
        <translation>Die Bilder schreiben (Strg+Eingabe)</translation>
    </message>
    <message>
        <source>Stop writing pictures (Esc)</source>
        <translation>Das Schreiben der Bilder abbrechen (Esc)</translation>
    </message>
    <message>
        <source>Open the user guide (F1)</source>
        <translation>Das Benutzerhandbuch öffnen (F1)</translation>
    </message>
    <message>
        <source>Save the frame shown as a picture (Ctrl+Shift+S)</source>
        <translation>Das gezeigte Bild als Datei speichern (Strg+Umschalt+S)</translation>
    </message>
    <message>
        <source>Space plays and pauses the video</source>
        <translation>Die Leertaste spielt das Video ab und hält es an</translation>
    </message>
</context>
<context>
    <name>PlatformServices</name>
    <message>
        <source>Tips</source>
        <translation>Hinweis</translation>
    </message>
</context>
<context>
    <name>QueuePanel</name>
    <message>
        <source>Queue</source>
        <translation>Warteschlange</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Take the chosen video out of the queue.</source>
        <translation>Nimmt das gewählte Video aus der Warteschlange.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Keep only the loaded video.</source>
        <translation>Behält nur das geladene Video.</translation>
    </message>
    <message>
        <source>Queued</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Done, with problems</source>
        <translation>Fertig, mit Problemen</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Not run</source>
        <translation>Nicht gelaufen</translation>
    </message>
    <message>
        <source>%1 videos</source>
        <translation>%1 Videos</translation>
    </message>
    <message>
        <source>Start writes the pictures of every video.</source>
        <translation>Start schreibt die Bilder aller Videos.</translation>
    </message>
    <message>
        <source>%1 of %2 videos done</source>
        <translation>%1 von %2 Videos fertig</translation>
    </message>
</context>
<context>
    <name>SetupIni</name>
    <message>
        <source>%1 belongs to another user, and Velmora writes nothing there</source>
        <translation>%1 gehört einem anderen Benutzer, und Velmora schreibt dort nichts</translation>
    </message>
    <message>
        <source>%1 cannot be made or written</source>
        <translation>%1 kann nicht angelegt oder beschrieben werden</translation>
    </message>
    <message>
        <source>Settings are kept in %1Setup.ini: %2.</source>
        <translation>Die Einstellungen werden in %1Setup.ini gespeichert: %2.</translation>
    </message>
    <message>
        <source>there is no documents folder</source>
        <translation>es gibt keinen Dokumentenordner</translation>
    </message>
    <message>
        <source>Settings are not kept: %1. Choose the output folder before the first run.</source>
        <translation>Die Einstellungen werden nicht gespeichert: %1. Wählen Sie den Ausgabeordner vor der ersten Umwandlung.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Please click the right &quot;Load&quot; button to add your video.</source>
        <translation>Bitte klicken Sie rechts auf „Laden“, um Ihr Video hinzuzufügen.</translation>
    </message>
    <message>
        <source>Please select path:</source>
        <translation>Bitte wählen Sie einen Ordner:</translation>
    </message>
    <message>
        <source>Start point: </source>
        <translation>Startpunkt: </translation>
    </message>
    <message>
        <source>End point: </source>
        <translation>Endpunkt: </translation>
    </message>
    <message>
        <source>Original Info: </source>
        <translation>Original: </translation>
    </message>
    <message>
        <source>Load Video:</source>
        <translation>Video laden:</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Anfang</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausieren</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Original Info: Unknown</source>
        <translation>Original: unbekannt</translation>
    </message>
    <message>
        <source>Start point: 00:00:00</source>
        <translation>Startpunkt: 00:00:00</translation>
    </message>
    <message>
        <source>End point: 00:00:00</source>
        <translation>Endpunkt: 00:00:00</translation>
    </message>
    <message>
        <source>Start and end time</source>
        <translation>Start- und Endzeit</translation>
    </message>
    <message>
        <source>Output Size</source>
        <translation>Bildgröße</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Output Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Ausgabeordner:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Product overview</source>
        <translation>Produktübersicht</translation>
    </message>
    <message>
        <source>Support via email</source>
        <translation>Hilfe per E-Mail</translation>
    </message>
    <message>
        <source>Support via Twitter</source>
        <translation>Hilfe über Twitter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über Velmora</translation>
    </message>
    <message>
        <source>All Media (*.avi *.mpg *.mpeg *.m1v *.mp2 *.wmv *.wm *.asf *.vob *.flv *.swf *.dvr-ms *.rm *.rmvb *.mp4 *.3gp *.mov *.mkv)</source>
        <translation>Alle Medien (*.avi *.mpg *.mpeg *.m1v *.mp2 *.wmv *.wm *.asf *.vob *.flv *.swf *.dvr-ms *.rm *.rmvb *.mp4 *.3gp *.mov *.mkv)</translation>
    </message>
    <message>
        <source>Other Media *.* (*)</source>
        <translation>Andere Medien *.* (*)</translation>
    </message>
    <message>
        <source>The output folder is used until Velmora ends: no folder can keep the settings.</source>
        <translation>Der Ausgabeordner gilt, bis Velmora beendet wird: Kein Ordner kann die Einstellungen speichern.</translation>
    </message>
    <message>
        <source>The output folder could not be saved in %1.</source>
        <translation>Der Ausgabeordner konnte nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Velmora could not open %1: no program for it could be started.</source>
        <translation>Velmora konnte %1 nicht öffnen: Kein passendes Programm ließ sich starten.</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>Bild speichern unter</translation>
    </message>
    <message>
        <source>Not while pictures are being written.</source>
        <translation>Nicht, während Bilder geschrieben werden.</translation>
    </message>
    <message>
        <source>Load a video first.</source>
        <translation>Laden Sie zuerst ein Video.</translation>
    </message>
    <message>
        <source>Pause the video first.</source>
        <translation>Halten Sie das Video zuerst an.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number of pictures per second.</source>
        <translation>„%1“ ist keine Anzahl von Bildern pro Sekunde.</translation>
    </message>
    <message>
        <source>The picture names &quot;%1&quot; cannot be used: %2.</source>
        <translation>Die Bildnamen „%1“ können nicht verwendet werden: %2.</translation>
    </message>
    <message>
        <source>These frames cannot be taken: %1.</source>
        <translation>Diese Bilder können nicht aufgenommen werden: %1.</translation>
    </message>
    <message>
        <source>Move start point back</source>
        <translation>Startpunkt früher setzen</translation>
    </message>
    <message>
        <source>Move end point forward</source>
        <translation>Endpunkt später setzen</translation>
    </message>
    <message>
        <source>Set start here</source>
        <translation>Start hier setzen</translation>
    </message>
    <message>
        <source>Set end here</source>
        <translation>Ende hier setzen</translation>
    </message>
    <message>
        <source>The pictures of &quot;%1&quot; and &quot;%2&quot; would take the same names in the output folder. Take one of them out of the queue, or rename one of the videos.</source>
        <translation>Die Bilder von „%1“ und „%2“ bekämen im Ausgabeordner dieselben Namen. Nehmen Sie eines der beiden aus der Warteschlange oder benennen Sie eines der Videos um.</translation>
    </message>
    <message>
        <source>No video of the queue could be converted; each row says why.</source>
        <translation>Kein Video der Warteschlange konnte umgewandelt werden; jede Zeile sagt, warum.</translation>
    </message>
    <message>
        <source>The queue has been finished: %1 of %2 videos converted.</source>
        <translation>Die Warteschlange ist fertig: %1 von %2 Videos umgewandelt.</translation>
    </message>
    <message>
        <source>1 video could not be converted; its row says why.</source>
        <translation>1 Video konnte nicht umgewandelt werden; seine Zeile sagt, warum.</translation>
    </message>
    <message>
        <source>%1 videos could not be converted; their rows say why.</source>
        <translation>%1 Videos konnten nicht umgewandelt werden; ihre Zeilen sagen, warum.</translation>
    </message>
    <message>
        <source>The pictures are in %1.</source>
        <translation>Die Bilder liegen in %1.</translation>
    </message>
    <message>
        <source>Do you want to open the output folder?</source>
        <translation>Möchten Sie den Ausgabeordner öffnen?</translation>
    </message>
</context>
<context>
    <name>Tabout_form</name>
    <message>
        <source>About</source>
        <translation>Über Velmora</translation>
    </message>
</context>
<context>
    <name>Tsure_Form</name>
    <message>
        <source>Tips</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Alle ersetzen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>WindowRunHost</name>
    <message>
        <source>Velmora could not open the folder %1: no file manager could be started.</source>
        <translation>Velmora konnte den Ordner %1 nicht öffnen: Kein Dateimanager ließ sich starten.</translation>
    </message>
    <message>
        <source>Kept %1 of %2 frames: an animated GIF of this height holds at most %1.</source>
        <translation>Es wurden %1 von %2 Bildern behalten: Ein animiertes GIF dieser Höhe fasst höchstens %1.</translation>
    </message>
</context>
<context>
    <name>velmora::artwork</name>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Click “Load” to open a video</source>
        <translation>Ein Video mit „Laden“ öffnen</translation>
    </message>
    <message>
        <source>or drag a video file from your file manager and drop it here</source>
        <translation>oder ziehen Sie eine Videodatei aus Ihrem Dateimanager hierher</translation>
    </message>
    <message>
        <source>Video to still pictures</source>
        <translation>Standbilder aus Videos</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Made by Brindlewick</source>
        <translation>Von Brindlewick</translation>
    </message>
    <message>
        <source>Brindlewick makes small, friendly tools for people who work with video. Velmora turns any stretch of a video into numbered still pictures or one animated GIF.</source>
        <translation>Brindlewick macht kleine, freundliche Werkzeuge für alle, die mit Video arbeiten. Velmora macht aus jedem Abschnitt eines Videos nummerierte Standbilder oder ein animiertes GIF.</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Freie Software unter der GNU General Public License, Version 3 oder später.</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_Format</name>
    <message>
        <source>JPEG compression needs 24-Bit True Color.</source>
        <translation>JPEG-Kompression erfordert 24-Bit-Echtfarben.</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>File Format :</source>
        <translation>Dateiformat:</translation>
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
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Quality :</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Quality : </source>
        <translation>Qualität: </translation>
    </message>
    <message>
        <source>B/W</source>
        <translation>S/W</translation>
    </message>
    <message>
        <source>B/W_Dithering</source>
        <translation>S/W gerastert</translation>
    </message>
    <message>
        <source>16 Color</source>
        <translation>16 Farben</translation>
    </message>
    <message>
        <source>256 Color</source>
        <translation>256 Farben</translation>
    </message>
    <message>
        <source>24-Bit True Color</source>
        <translation>24-Bit-Echtfarben</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Langsam</translation>
    </message>
    <message>
        <source>Time delay for each picture  : 0.01 second(s).</source>
        <translation>Anzeigedauer je Bild: 0.01 Sekunde(n).</translation>
    </message>
    <message>
        <source>Best Quality (slowest)</source>
        <translation>Beste Qualität (am langsamsten)</translation>
    </message>
    <message>
        <source>Windows 256 Colors</source>
        <translation>Windows 256 Farben</translation>
    </message>
    <message>
        <source>Netscape 216 Colors</source>
        <translation>Netscape 216 Farben</translation>
    </message>
    <message>
        <source>GrayScale </source>
        <translation>Graustufen </translation>
    </message>
    <message>
        <source>Windows 20 Colors</source>
        <translation>Windows 20 Farben</translation>
    </message>
    <message>
        <source>Windows 4 GrayScale </source>
        <translation>Windows 4 Graustufen </translation>
    </message>
    <message>
        <source>Monochrome B/W</source>
        <translation>Monochrom S/W</translation>
    </message>
    <message>
        <source>Dither Color</source>
        <translation>Farben rastern</translation>
    </message>
    <message>
        <source>Monochrome</source>
        <translation>Monochrom</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>Compression :</source>
        <translation>Kompression:</translation>
    </message>
    <message>
        <source>UNCOMPRESSED</source>
        <translation>UNKOMPRIMIERT</translation>
    </message>
    <message>
        <source>TranspColor </source>
        <translation>Transparenzfarbe </translation>
    </message>
    <message>
        <source>Size :</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Color :</source>
        <translation>Farben:</translation>
    </message>
    <message>
        <source>16M Color</source>
        <translation>16 Mio. Farben</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige ganze Zahl</translation>
    </message>
    <message>
        <source>Time delay for each picture : </source>
        <translation>Anzeigedauer je Bild: </translation>
    </message>
    <message>
        <source> second(s), the shortest a GIF plays.</source>
        <translation> Sekunde(n), die kürzeste, die ein GIF abspielt.</translation>
    </message>
    <message>
        <source> second(s).</source>
        <translation> Sekunde(n).</translation>
    </message>
    <message>
        <source>Cannot write the settings file &quot;%1&quot;.</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Quality : %1</source>
        <translation>Qualität: %1</translation>
    </message>
    <message>
        <source>Delay : %1 s, the shortest</source>
        <translation>Dauer: %1 s, die kürzeste</translation>
    </message>
    <message>
        <source>Delay : %1 s</source>
        <translation>Dauer: %1 s</translation>
    </message>
    <message>
        <source>Lossless (every pixel exact)</source>
        <translation>Verlustfrei (jedes Pixel exakt)</translation>
    </message>
    <message>
        <source>Speed : %1 (slowest)</source>
        <translation>Tempo: %1 (am langsamsten)</translation>
    </message>
    <message>
        <source>Speed : %1 (fastest)</source>
        <translation>Tempo: %1 (am schnellsten)</translation>
    </message>
    <message>
        <source>Speed : %1</source>
        <translation>Tempo: %1</translation>
    </message>
    <message>
        <source>Quality : %1 (distance %2)</source>
        <translation>Qualität: %1 (Distanz %2)</translation>
    </message>
    <message>
        <source>Effort : %1</source>
        <translation>Aufwand: %1</translation>
    </message>
    <message>
        <source>Always lossless: every pixel exact.</source>
        <translation>Immer verlustfrei: jedes Pixel exakt.</translation>
    </message>
    <message>
        <source>Tone mapped, Möbius curve</source>
        <translation>Tone-Mapping, Möbius-Kurve</translation>
    </message>
    <message>
        <source>Tone mapped, BT.2390 curve</source>
        <translation>Tone-Mapping, BT.2390-Kurve</translation>
    </message>
    <message>
        <source>Off: the samples as they are</source>
        <translation>Aus: die Werte, wie sie sind</translation>
    </message>
    <message>
        <source>How pictures of a video of a high dynamic range (PQ or HLG) are made: its light mapped into the range of an ordinary screen, or taken as it is.</source>
        <translation>Wie Bilder aus einem Video mit hohem Dynamikumfang (PQ oder HLG) entstehen: sein Licht in den Umfang eines gewöhnlichen Bildschirms übertragen oder so genommen, wie es ist.</translation>
    </message>
    <message>
        <source>HDR video :</source>
        <translation>HDR-Video:</translation>
    </message>
    <message>
        <source>16 bits a sample from 10- and 12-bit video</source>
        <translation>16 Bit je Wert aus 10- und 12-Bit-Video</translation>
    </message>
    <message>
        <source>Keeps the video&apos;s own samples and colours, not tone mapped, at its own size and without an effect. A TIFF of PQ or HLG video keeps 8 bits: no TIFF colour profile describes its light.</source>
        <translation>Behält die eigenen Werte und Farben des Videos, ohne Tone-Mapping, in seiner eigenen Größe und ohne Effekt. Ein TIFF aus PQ- oder HLG-Video behält 8 Bit: Kein TIFF-Farbprofil beschreibt dessen Licht.</translation>
    </message>
    <message>
        <source>No options</source>
        <translation>Keine Optionen</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_frames</name>
    <message>
        <source>Frames</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Total frames:</source>
        <translation>Bilder insgesamt:</translation>
    </message>
    <message>
        <source>Images Per Second.</source>
        <translation>Bilder pro Sekunde.</translation>
    </message>
    <message>
        <source>Output frames:</source>
        <translation>Ausgabebilder:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Output Frames:</source>
        <translation>Ausgabebilder:</translation>
    </message>
    <message>
        <source>Total frames: </source>
        <translation>Bilder insgesamt: </translation>
    </message>
    <message>
        <source>Output frames: </source>
        <translation>Ausgabebilder: </translation>
    </message>
    <message>
        <source>Per second</source>
        <translation>Pro Sekunde</translation>
    </message>
    <message>
        <source>Every Nth</source>
        <translation>Jedes N-te</translation>
    </message>
    <message>
        <source>Frame list</source>
        <translation>Bildliste</translation>
    </message>
    <message>
        <source>Time list</source>
        <translation>Zeitliste</translation>
    </message>
    <message>
        <source>Key frames</source>
        <translation>Schlüsselbilder</translation>
    </message>
    <message>
        <source>Which frames the run takes pictures of</source>
        <translation>Welche Bilder des Videos der Lauf aufnimmt</translation>
    </message>
    <message>
        <source>Names...</source>
        <translation>Namen...</translation>
    </message>
    <message>
        <source>The names of the pictures and the index file beside them</source>
        <translation>Die Namen der Bilder und die Indexdatei daneben</translation>
    </message>
    <message>
        <source>Every Nth frame, N =</source>
        <translation>Jedes N-te Bild, N =</translation>
    </message>
    <message>
        <source>e.g. 0,10,20-30</source>
        <translation>z. B. 0,10,20-30</translation>
    </message>
    <message>
        <source>Frame numbers and ranges in rising order; the first frame of the video is 0</source>
        <translation>Bildnummern und Bereiche in aufsteigender Folge; das erste Bild des Videos ist 0</translation>
    </message>
    <message>
        <source>e.g. 1.5,00:01:02.250</source>
        <translation>z. B. 1.5,00:01:02.250</translation>
    </message>
    <message>
        <source>Times in rising order, in seconds or hh:mm:ss.fff; each takes the first frame at or after it</source>
        <translation>Zeiten in aufsteigender Folge, in Sekunden oder hh:mm:ss.fff; jede nimmt das erste Bild zu oder nach ihr</translation>
    </message>
    <message>
        <source>The key frames of the time window.</source>
        <translation>Die Schlüsselbilder des Zeitfensters.</translation>
    </message>
    <message>
        <source>The frames of this video cannot be counted: its file gives its pictures no times.</source>
        <translation>Die Bilder dieses Videos lassen sich nicht zählen: Seine Datei gibt ihnen keine Zeiten.</translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation>Szenen</translation>
    </message>
    <message>
        <source>Scene change at</source>
        <translation>Szenenwechsel ab</translation>
    </message>
    <message>
        <source>How much the picture must change to start a new shot, from 0.5 to 100</source>
        <translation>Wie stark sich das Bild ändern muss, damit eine neue Einstellung beginnt, von 0,5 bis 100</translation>
    </message>
    <message>
        <source>Choice by content</source>
        <translation>Auswahl nach Inhalt</translation>
    </message>
    <message>
        <source>Sharpest frame of each interval</source>
        <translation>Schärfstes Bild jedes Abschnitts</translation>
    </message>
    <message>
        <source>Of the frames each picture stands for, the sharpest one, not the first</source>
        <translation>Von den Bildern, für die jedes Bild steht, das schärfste statt des ersten</translation>
    </message>
    <message>
        <source>Leave out near-duplicates below</source>
        <translation>Fast Gleiches auslassen unter</translation>
    </message>
    <message>
        <source>A picture that differs from the last one written by less than this is not written</source>
        <translation>Ein Bild, das sich vom zuletzt geschriebenen um weniger als diesen Wert unterscheidet, wird nicht geschrieben</translation>
    </message>
    <message>
        <source>Finding the pictures... %1 %</source>
        <translation>Die Bilder werden gesucht... %1 %</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; is not a number from 0.5 to 100.</source>
        <translation>Der %1 „%2“ ist keine Zahl von 0,5 bis 100.</translation>
    </message>
    <message>
        <source>near-duplicate threshold</source>
        <translation>Schwellenwert für fast gleiche Bilder</translation>
    </message>
    <message>
        <source>The pictures are found once a video is loaded.</source>
        <translation>Die Bilder werden gesucht, sobald ein Video geladen ist.</translation>
    </message>
    <message>
        <source>Finding the pictures...</source>
        <translation>Die Bilder werden gesucht...</translation>
    </message>
    <message>
        <source>1 picture</source>
        <translation>1 Bild</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <translation>%1 Bilder</translation>
    </message>
    <message>
        <source>%1 left out as near-duplicates</source>
        <translation>%1 als fast gleich ausgelassen</translation>
    </message>
    <message>
        <source>scene threshold</source>
        <translation>Schwellenwert für Szenen</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_names</name>
    <message>
        <source>Picture names</source>
        <translation>Bildnamen</translation>
    </message>
    <message>
        <source>Names:</source>
        <translation>Namen:</translation>
    </message>
    <message>
        <source>{base} the video&apos;s name, {n} the picture&apos;s number, {frame} the frame&apos;s number ({frame:06} with 6 digits), {time} the frame&apos;s time</source>
        <translation>{base} der Name des Videos, {n} die Nummer des Bildes, {frame} die Nummer des Videobildes ({frame:06} mit 6 Ziffern), {time} die Zeit des Videobildes</translation>
    </message>
    <message>
        <source>Index file:</source>
        <translation>Indexdatei:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>JSON</source>
        <translation>JSON</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cannot write the settings file &quot;%1&quot;.</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_size</name>
    <message>
        <source>Constrain Proportion</source>
        <translation>Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>User-defined</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Interpolation Option for resize:</source>
        <translation>Interpolation beim Skalieren:</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glatt</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Scharf</translation>
    </message>
    <message>
        <source>Sawtooth</source>
        <translation>Sägezahn</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_time</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>TimeSet</source>
        <translation>Zeit festlegen</translation>
    </message>
    <message>
        <source>Start point: </source>
        <translation>Startpunkt: </translation>
    </message>
    <message>
        <source>End point: </source>
        <translation>Endpunkt: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>velmora::frames::TForm_Effects</name>
    <message>
        <source>Effects</source>
        <translation>Effekte</translation>
    </message>
</context>
<context>
    <name>velmora::ui::UpDownArrows</name>
    <message>
        <source>Step up</source>
        <translation>Einen Schritt höher</translation>
    </message>
    <message>
        <source>Step down</source>
        <translation>Einen Schritt tiefer</translation>
    </message>
</context>
</TS>
