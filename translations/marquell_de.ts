<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>SignColorNames</name>
    <message>
        <source>White</source>
        <translation>Weiß</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Amber</source>
        <translation>Bernstein</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
</context>
<context>
    <name>app::PreviewImage</name>
    <message>
        <source>Show as LEDs</source>
        <translation>Als LEDs zeigen</translation>
    </message>
    <message>
        <source>Even LED size</source>
        <translation>Gleiche LED-Größe</translation>
    </message>
    <message>
        <source>Sign colour</source>
        <translation>Farbe der Anzeige</translation>
    </message>
    <message>
        <source>Custom…</source>
        <translation>Eigene…</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>kein Bild</translation>
    </message>
    <message>
        <source>frame %1 of %2</source>
        <translation>Bild %L1 von %L2</translation>
    </message>
</context>
<context>
    <name>app::SaveFileDialog</name>
    <message>
        <source>The folder &quot;%1&quot; does not exist.</source>
        <translation>Der Ordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>Smaller GIF: store only what changes from frame to frame</source>
        <translation>Kleineres GIF: nur speichern, was sich von Bild zu Bild ändert</translation>
    </message>
    <message>
        <source>The file name &quot;%1&quot; is too long: %2 bytes, and this folder takes names of at most %3.</source>
        <translation>Der Dateiname „%1“ ist zu lang: %L2 Bytes, und dieser Ordner nimmt Namen von höchstens %L3.</translation>
    </message>
</context>
<context>
    <name>app::TMainForm</name>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Effect      Font        Size   Style         Message</source>
        <translation>Effekt      Schrift     Größe  Stil          Nachricht</translation>
    </message>
    <message>
        <source>List of messages to display</source>
        <translation>Liste der anzuzeigenden Nachrichten</translation>
    </message>
    <message>
        <source>Messages</source>
        <translation>Nachrichten</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Insert a new message</source>
        <translation>Eine neue Nachricht einfügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Delete the current message</source>
        <translation>Die aktuelle Nachricht löschen</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Move the current message up</source>
        <translation>Die aktuelle Nachricht nach oben schieben</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Runter</translation>
    </message>
    <message>
        <source>Move the current message down</source>
        <translation>Die aktuelle Nachricht nach unten schieben</translation>
    </message>
    <message>
        <source>Special effect</source>
        <translation>Spezialeffekt</translation>
    </message>
    <message>
        <source>Font name</source>
        <translation>Name der Schrift</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Schrift</translation>
    </message>
    <message>
        <source>Font size</source>
        <translation>Schriftgröße</translation>
    </message>
    <message>
        <source>Font style</source>
        <translation>Schriftstil</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Style</source>
        <translation>Stil</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Auffrischen</translation>
    </message>
    <message>
        <source>Message text</source>
        <translation>Text der Nachricht</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Save the animation to a GIF file</source>
        <translation>Die Animation als GIF-Datei speichern</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Öffnen...</translation>
    </message>
    <message>
        <source>Overall settings</source>
        <translation>Allgemeine Einstellungen</translation>
    </message>
    <message>
        <source>Animate</source>
        <translation>Animieren</translation>
    </message>
    <message>
        <source>Check this box to Animate the preview</source>
        <translation>Ankreuzen, um die Vorschau zu animieren</translation>
    </message>
    <message>
        <source>Include all messages</source>
        <translation>Alle Nachrichten</translation>
    </message>
    <message>
        <source>Check this box to include all messages</source>
        <translation>Ankreuzen, um alle Nachrichten einzubeziehen</translation>
    </message>
    <message>
        <source>Use 8 pixel horizontal shifts</source>
        <translation>Waagerecht um 8 Pixel schieben</translation>
    </message>
    <message>
        <source>Check this box to use 8 pixel shifts, useful if there is a physical gap between display panels</source>
        <translation>Ankreuzen, um um 8 Pixel zu schieben; nützlich, wenn zwischen den Modulen der Anzeige eine Lücke ist</translation>
    </message>
    <message>
        <source>Vertically center</source>
        <translation>Senkrecht zentrieren</translation>
    </message>
    <message>
        <source>Check this box to vertically center the text on the display</source>
        <translation>Ankreuzen, um den Text auf der Anzeige senkrecht zu zentrieren</translation>
    </message>
    <message>
        <source>Display width</source>
        <translation>Breite</translation>
    </message>
    <message>
        <source>Number of display panels in width</source>
        <translation>Anzahl der Module in der Breite</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Höhe</translation>
    </message>
    <message>
        <source>Number of display panels in height</source>
        <translation>Anzahl der Module in der Höhe</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Delay in 0.01s between horizontal pixel shifts (1= very fast, 50 = very slow)</source>
        <translation>Pause in 0,01 s zwischen waagerechten Pixelschritten (1 = sehr schnell, 50 = sehr langsam)</translation>
    </message>
    <message>
        <source>x 0.01 seconds</source>
        <translation>x 0,01 Sekunden</translation>
    </message>
    <message>
        <source>GIF Images (*.gif)</source>
        <translation>GIF-Bilder (*.gif)</translation>
    </message>
    <message>
        <source>The previous preview is kept</source>
        <translation>Die bisherige Vorschau bleibt</translation>
    </message>
    <message>
        <source>Message %1</source>
        <translation>Nachricht %L1</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%L1 von %L2</translation>
    </message>
    <message>
        <source>Nothing is saved</source>
        <translation>Nichts wurde gespeichert</translation>
    </message>
    <message>
        <source>Open list</source>
        <translation>Liste öffnen</translation>
    </message>
    <message>
        <source>Save list</source>
        <translation>Liste speichern</translation>
    </message>
    <message>
        <source>Marquell lists (*.marquell);;All files (*)</source>
        <translation>Marquell-Listen (*.marquell);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The messages have changes that are not saved in a list. Save them?</source>
        <translation>Die Nachrichten haben Änderungen, die in keiner Liste gespeichert sind. Speichern?</translation>
    </message>
    <message>
        <source>The list &quot;%1&quot; has changes that are not saved. Save them?</source>
        <translation>Die Liste „%1“ hat ungespeicherte Änderungen. Speichern?</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Open list…</source>
        <translation>Liste öffnen…</translation>
    </message>
    <message>
        <source>Save list as…</source>
        <translation>Liste speichern unter…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Recent lists</source>
        <translation>Zuletzt geöffnete Listen</translation>
    </message>
    <message>
        <source>C Header (*.h)</source>
        <translation>C-Header (*.h)</translation>
    </message>
    <message>
        <source>Raw Frames (*.bin)</source>
        <translation>Rohe Bilder (*.bin)</translation>
    </message>
    <message>
        <source>No profile</source>
        <translation>Kein Profil</translation>
    </message>
    <message>
        <source>Send to sign</source>
        <translation>An Anzeige senden</translation>
    </message>
    <message>
        <source>Sign, as wled:HOST[:PORT] or awtrix:HOST[:PORT]:</source>
        <translation>Anzeige, als wled:HOST[:PORT] oder awtrix:HOST[:PORT]:</translation>
    </message>
    <message>
        <source>Password of %1 (kept until the window closes):</source>
        <translation>Passwort von %1 (gilt, bis das Fenster schließt):</translation>
    </message>
    <message>
        <source>What the sign gets</source>
        <translation>Was die Anzeige erhält</translation>
    </message>
    <message>
        <source>Sign profile</source>
        <translation>Anzeigeprofil</translation>
    </message>
    <message>
        <source>The kind of sign: each build is checked against its limits. Also Send to sign</source>
        <translation>Die Art der Anzeige: jede Erstellung wird an ihren Grenzen geprüft. Auch An Anzeige senden</translation>
    </message>
    <message>
        <source>Send to sign…</source>
        <translation>An Anzeige senden…</translation>
    </message>
    <message>
        <source>Sign address…</source>
        <translation>Adresse der Anzeige…</translation>
    </message>
    <message>
        <source>not measured: %1</source>
        <translation>nicht gemessen: %1</translation>
    </message>
    <message>
        <source>frames %1, duration %2 s, bytes %3</source>
        <translation>Bilder %L1, Dauer %L2 s, Bytes %L3</translation>
    </message>
    <message>
        <source> - warning: %1</source>
        <translation> – Warnung: %1</translation>
    </message>
    <message>
        <source> - warning: %1 (%2 more)</source>
        <translation> – Warnung: %1 (%L2 weitere)</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>cannot make a folder for the file to send: %1</source>
        <translation>kann keinen Ordner für die zu sendende Datei anlegen: %1</translation>
    </message>
    <message>
        <source>Sending to %1...</source>
        <translation>Senden an %1...</translation>
    </message>
    <message>
        <source>Sent to %1</source>
        <translation>Gesendet an %1</translation>
    </message>
    <message>
        <source>%1 (unknown)</source>
        <translation>%1 (unbekannt)</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source>--%1: &quot;%2&quot; is not %3 from %4 to %5</source>
        <translation>--%1: „%2“ ist keine %3 von %4 bis %5</translation>
    </message>
    <message>
        <source>--%1: unknown %1 &quot;%2&quot;; choose %3</source>
        <translation>--%1: „%2“ ist unbekannt; zur Wahl stehen %3</translation>
    </message>
    <message>
        <source>--colour: &quot;%1&quot; is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB</source>
        <translation>--colour: „%1“ ist keine Farbe; zur Wahl stehen White, Red, Amber, Green, Blue oder #RRGGBB</translation>
    </message>
    <message>
        <source>a panel count</source>
        <translation>Modulanzahl</translation>
    </message>
    <message>
        <source>a delay</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>--font: no font is offered on this machine</source>
        <translation>--font: auf diesem Rechner wird keine Schrift angeboten</translation>
    </message>
    <message>
        <source>a point size</source>
        <translation>Punktgröße</translation>
    </message>
    <message>
        <source>one list file at most, not &quot;%1&quot;</source>
        <translation>höchstens eine Listendatei, nicht „%1“</translation>
    </message>
    <message>
        <source>no output file named; add -o and a file name</source>
        <translation>keine Ausgabedatei genannt; -o und einen Dateinamen angeben</translation>
    </message>
    <message>
        <source>-o: the output file name is empty</source>
        <translation>-o: der Name der Ausgabedatei ist leer</translation>
    </message>
    <message>
        <source>--%1 is for a single message; it cannot go with the list file &quot;%2&quot;</source>
        <translation>--%1 gilt für eine einzelne Nachricht; es passt nicht zur Listendatei „%2“</translation>
    </message>
    <message>
        <source>warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
    <message>
        <source>--batch: cannot read %1: %2</source>
        <translation>--batch: %1 ist nicht lesbar: %2</translation>
    </message>
    <message>
        <source>line %1: </source>
        <translation>Zeile %1: </translation>
    </message>
    <message>
        <source>--%1 is no job; a job renders one file</source>
        <translation>--%1 ist kein Auftrag; ein Auftrag erstellt eine Datei</translation>
    </message>
    <message>
        <source>a job reads no list from standard input</source>
        <translation>ein Auftrag liest keine Liste von der Standardeingabe</translation>
    </message>
    <message>
        <source>--batch goes alone; each job gives its own options</source>
        <translation>--batch steht allein; jeder Auftrag nennt seine eigenen Optionen</translation>
    </message>
    <message>
        <source>Usage: marquell render [options] [LISTFILE|-] -o OUT.gif|OUT.h|OUT.bin|-
       marquell render --batch JOBFILE|-
       marquell render --list-fonts
       marquell [LISTFILE]           (opens the window, with the list when one is named)
Builds the animation of a list of messages for a scrolling LED sign and saves it as a looping
GIF, the same file the window&apos;s Save writes for the same messages and settings. No display needed.

LISTFILE is a list the window saved (&quot;marquell-list N&quot; first: the messages and the sign&apos;s
settings, which the options below override) or a plain list, one message per line in the columns
of the window&apos;s message list (the text from column 46); - reads the list from standard input.
Without it, one message is built from the single-message options. The first message is built,
or every one in turn with --all or the list&apos;s &quot;all-messages yes&quot;.

Options:
  -o, --output FILE     the file to write, replaced only once complete; - writes to
                        standard output
  --format FORMAT       gif, c (a C header of the frames as bits) or raw (the bits with a
                        small header); default from FILE: .h gives c, .bin raw, else gif
  --c-name PREFIX       the prefix of the C header&apos;s names (default marquell)
  --optimize            a smaller GIF: each frame after the first holds only what changed
  --width N             panels across, 1 to 20 (default 4, or the list&apos;s)
  --height N            panels down, 1 to 5 (default 1, or the list&apos;s)
  --delay N             hundredths of a second per step, 1 to 50 (default 5, or the list&apos;s)
  --shift8              move the text 8 pixels per step
  --no-center           do not centre the text vertically
  --all                 build every message of the list, one after another
  --text TEXT           the message text (single message; at most 1000 characters)
  --effect NAME         Rotate (default), Hold, Flash, Wipe left, Wipe right, Wipe up,
                        Wipe down, Roll left, Roll right, Roll up or Roll down
  --font NAME           one of the fonts of --list-fonts (default: the first)
  --size N              point size, 1 to 999 (default 6)
  --style NAME          Regular (default), Italic, Bold or Bold Italic
  --colour COLOUR       the sign&apos;s colour: White (default, or the list&apos;s), Red, Amber, Green,
                        Blue or #RRGGBB
  --stats               print what the sign gets on standard error:
                        &quot;frames N, duration S s, bytes B&quot;
  --profile NAME        warn on standard error when the file breaks a limit of the sign:
                        &quot;AWTRIX 3&quot;, &quot;WLED matrix&quot;, &quot;HUB75 64x32&quot;, &quot;MAX7219 4-in-1&quot; or one of
                        the user&apos;s (~/.config/marquell/profiles.ini, see the manual page);
                        default: the list&apos;s
  --send SIGN           after writing the file, send it to wled:HOST[:PORT] or
                        awtrix:HOST[:PORT] and have the sign play it
  --send-name NAME      its name on the sign (default: the output file&apos;s base name);
                        letters, digits, - and _, at most 24
  --timeout SECONDS     for each request to the sign, 1 to 600 (default 10)
  --password-file FILE  the sign&apos;s web password, sent only when the sign asks for one
                        (else from the environment variable MARQUELL_SIGN_PASSWORD)
  --batch FILE          render every job of FILE (- reads standard input), see Batches
  --list-fonts          print the fonts and their sizes as the window offers them
  -h, --help            print this help
  --version             print the version

Example:
  marquell render --width 8 --effect &quot;Wipe left&quot; --text &quot;Open 9-17&quot; -o sign.gif
  marquell render --text &quot;Hi&quot; --c-name hello -o hello.h

Batches: each line of JOBFILE is one job, the options and list file of one run split at
blanks (&quot;...&quot; keeps blanks inside a word), with its own -o; empty lines and lines that start
with # are passed over. The jobs are checked as single runs are, run in parallel on
every core, and a job that fails says why on a line of its own, &quot;marquell: line N: ...&quot;, N
being its line in JOBFILE, while the others go on. A job reads no list from standard input.

Exit status: 0 when done, 2 on an error (nothing written, an existing OUT left as it was);
for a batch, 2 when any job failed. A failed sending also exits with 2; the file
written stays.
With -o - nothing but the file goes to standard output, and nothing at all on an error.
</source>
        <translation>Aufruf: marquell render [Optionen] [LISTENDATEI|-] -o AUS.gif|AUS.h|AUS.bin|-
        marquell render --batch AUFTRAGSDATEI|-
        marquell render --list-fonts
        marquell [LISTENDATEI]        (öffnet das Fenster, mit der Liste, wenn eine genannt ist)
Erstellt die Animation einer Liste von Nachrichten für eine LED-Laufschrift und speichert sie als
endlos laufendes GIF, dieselbe Datei, die Speichern im Fenster für dieselben Nachrichten und
Einstellungen schreibt. Braucht keine Anzeige.

LISTENDATEI ist eine vom Fenster gespeicherte Liste (&quot;marquell-list N&quot; zuerst: die Nachrichten und
die Einstellungen der Anzeige, die die Optionen unten überschreiben) oder eine einfache Liste, eine
Nachricht je Zeile in den Spalten der Nachrichtenliste des Fensters (der Text ab Spalte 46); -
liest die Liste von der Standardeingabe. Ohne sie wird eine Nachricht aus den Optionen für eine
einzelne Nachricht erstellt. Erstellt wird die erste Nachricht, mit --all oder dem
&quot;all-messages yes&quot; der Liste jede nacheinander.

Optionen:
  -o, --output DATEI    die zu schreibende Datei, erst ersetzt, wenn sie vollständig ist; -
                        schreibt auf die Standardausgabe
  --format FORMAT       gif, c (ein C-Header mit den Bildern als Bits) oder raw (die Bits mit
                        kurzem Kopf); Vorgabe nach DATEI: .h ergibt c, .bin raw, sonst gif
  --c-name PRÄFIX       das Präfix der Namen im C-Header (Vorgabe marquell)
  --optimize            ein kleineres GIF: jedes Bild nach dem ersten enthält nur, was sich änderte
  --width N             Module in der Breite, 1 bis 20 (Vorgabe 4 oder die der Liste)
  --height N            Module in der Höhe, 1 bis 5 (Vorgabe 1 oder die der Liste)
  --delay N             Hundertstelsekunden je Schritt, 1 bis 50 (Vorgabe 5 oder die der Liste)
  --shift8              den Text um 8 Pixel je Schritt schieben
  --no-center           den Text nicht senkrecht zentrieren
  --all                 jede Nachricht der Liste erstellen, eine nach der anderen
  --text TEXT           der Text der Nachricht (einzelne Nachricht; höchstens 1000 Zeichen)
  --effect NAME         Rotate (Vorgabe), Hold, Flash, Wipe left, Wipe right, Wipe up,
                        Wipe down, Roll left, Roll right, Roll up oder Roll down
  --font NAME           eine der Schriften von --list-fonts (Vorgabe: die erste)
  --size N              Punktgröße, 1 bis 999 (Vorgabe 6)
  --style NAME          Regular (Vorgabe), Italic, Bold oder Bold Italic
  --colour FARBE        die Farbe der Anzeige: White (Vorgabe oder die der Liste), Red, Amber,
                        Green, Blue oder #RRGGBB
  --stats               auf der Standardfehlerausgabe angeben, was die Anzeige erhält:
                        &quot;frames N, duration S s, bytes B&quot;
  --profile NAME        auf der Standardfehlerausgabe warnen, wenn die Datei eine Grenze der
                        Anzeige überschreitet: &quot;AWTRIX 3&quot;, &quot;WLED matrix&quot;, &quot;HUB75 64x32&quot;,
                        &quot;MAX7219 4-in-1&quot; oder eines des Benutzers
                        (~/.config/marquell/profiles.ini, siehe Handbuchseite);
                        Vorgabe: das der Liste
  --send ANZEIGE        nach dem Schreiben die Datei an wled:HOST[:PORT] oder
                        awtrix:HOST[:PORT] senden und von der Anzeige abspielen lassen
  --send-name NAME      ihr Name auf der Anzeige (Vorgabe: der Grundname der Ausgabedatei);
                        Buchstaben, Ziffern, - und _, höchstens 24
  --timeout SEKUNDEN    für jede Anfrage an die Anzeige, 1 bis 600 (Vorgabe 10)
  --password-file DATEI das Web-Passwort der Anzeige, nur gesendet, wenn die Anzeige danach fragt
                        (sonst aus der Umgebungsvariablen MARQUELL_SIGN_PASSWORD)
  --batch DATEI         jeden Auftrag von DATEI erstellen (- liest die Standardeingabe), siehe Stapel
  --list-fonts          die Schriften und ihre Größen ausgeben, wie das Fenster sie anbietet
  -h, --help            diese Hilfe ausgeben
  --version             die Version ausgeben

Beispiel:
  marquell render --width 8 --effect &quot;Wipe left&quot; --text &quot;Open 9-17&quot; -o sign.gif
  marquell render --text &quot;Hi&quot; --c-name hello -o hello.h

Stapel: jede Zeile der AUFTRAGSDATEI ist ein Auftrag, die Optionen und die Listendatei eines Aufrufs,
an Leerzeichen getrennt (&quot;...&quot; hält Leerzeichen in einem Wort), mit einem eigenen -o; leere Zeilen
und Zeilen, die mit # beginnen, werden übergangen. Die Aufträge werden wie einzelne Aufrufe geprüft
und parallel auf jedem Kern ausgeführt; ein fehlgeschlagener Auftrag nennt den Grund in einer
eigenen Zeile, &quot;marquell: Zeile N: ...&quot;, wobei N seine Zeile in der AUFTRAGSDATEI ist, während die
anderen weiterlaufen. Ein Auftrag liest keine Liste von der Standardeingabe.

Rückgabewert: 0, wenn fertig, 2 bei einem Fehler (nichts geschrieben, ein vorhandenes AUS bleibt,
wie es war); bei einem Stapel 2, wenn ein Auftrag fehlschlug. Ein fehlgeschlagenes Senden endet
ebenfalls mit 2; die geschriebene Datei bleibt.
Mit -o - geht nichts als die Datei auf die Standardausgabe, und bei einem Fehler gar nichts.
</translation>
    </message>
    <message>
        <source>ran out of memory before the build. Nothing is written.</source>
        <translation>vor dem Erstellen ging der Speicher aus. Es wird nichts geschrieben.</translation>
    </message>
    <message>
        <source>Nothing is written</source>
        <translation>Es wird nichts geschrieben</translation>
    </message>
    <message>
        <source>--%1 goes with --send</source>
        <translation>--%1 gilt nur zusammen mit --send</translation>
    </message>
    <message>
        <source>--send: %1</source>
        <translation>--send: %1</translation>
    </message>
    <message>
        <source>a number of seconds</source>
        <translation>Anzahl Sekunden</translation>
    </message>
    <message>
        <source>--password-file: %1: %2</source>
        <translation>--password-file: %1: %2</translation>
    </message>
    <message>
        <source>--format: unknown format &quot;%1&quot;; choose gif, c or raw</source>
        <translation>--format: unbekanntes Format „%1“; zur Wahl stehen gif, c oder raw</translation>
    </message>
    <message>
        <source>--c-name names the arrays of a C header; it goes with --format c or an output ending in .h</source>
        <translation>--c-name benennt die Felder eines C-Headers; es gilt nur mit --format c oder einer Ausgabe auf .h</translation>
    </message>
    <message>
        <source>--c-name: %1</source>
        <translation>--c-name: %1</translation>
    </message>
    <message>
        <source>--optimize makes a smaller GIF; it does not go with --format c or raw</source>
        <translation>--optimize macht ein kleineres GIF; es passt nicht zu --format c oder raw</translation>
    </message>
    <message>
        <source>--profile: unknown profile &quot;%1&quot;; choose %2</source>
        <translation>--profile: unbekanntes Profil „%1“; zur Wahl stehen %2</translation>
    </message>
    <message>
        <source>--send sends the file written; it does not go with -o -</source>
        <translation>--send sendet die geschriebene Datei; es passt nicht zu -o -</translation>
    </message>
    <message>
        <source>Cannot write to standard output. %1</source>
        <translation>Die Standardausgabe kann nicht geschrieben werden. %1</translation>
    </message>
    <message>
        <source>Cannot write to standard output. It takes no more bytes</source>
        <translation>Die Standardausgabe kann nicht geschrieben werden. Sie nimmt keine Bytes mehr an</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>marquell: no display found; start it from a desktop session or under xvfb-run build/app/marquell
To build a GIF without a window: marquell render --help
</source>
        <translation>marquell: keine Anzeige gefunden; aus einer Desktop-Sitzung oder mit xvfb-run build/app/marquell starten
Ein GIF ohne Fenster erstellen: marquell render --help
</translation>
    </message>
    <message>
        <source>the window opens one list file at most; marquell render --help shows the command line</source>
        <translation>das Fenster öffnet höchstens eine Listendatei; marquell render --help zeigt die Befehlszeile</translation>
    </message>
    <message>
        <source>the window cannot start: %1 cannot be loaded: %2</source>
        <translation>das Fenster kann nicht starten: %1 lässt sich nicht laden: %2</translation>
    </message>
</context>
<context>
    <name>preview</name>
    <message>
        <source>The animation cannot be played: the system could not start a thread for it. The first frame is shown instead.</source>
        <translation>Die Animation kann nicht abgespielt werden: das System konnte keinen Thread für sie starten. Stattdessen wird das erste Bild gezeigt.</translation>
    </message>
</context>
<context>
    <name>sign</name>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. It is not a regular file.</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. Sie ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>about %L1 GB</source>
        <translation>etwa %L1 GB</translation>
    </message>
    <message>
        <source>about %L1 MB</source>
        <translation>etwa %L1 MB</translation>
    </message>
    <message>
        <source>about %L1 KB</source>
        <translation>etwa %L1 KB</translation>
    </message>
    <message>
        <source>The animation</source>
        <translation>Die Animation</translation>
    </message>
    <message>
        <source>The still picture</source>
        <translation>Das Standbild</translation>
    </message>
    <message>
        <source>message %1</source>
        <translation>Nachricht %L1</translation>
    </message>
    <message>
        <source>all %1 messages</source>
        <translation>allen %L1 Nachrichten</translation>
    </message>
    <message>
        <source>1 frame</source>
        <translation>1 Bild</translation>
    </message>
    <message>
        <source>%1 frames</source>
        <translation>%L1 Bilder</translation>
    </message>
    <message>
        <source>%1 of %2 (%3 of %4 x %5 pixels)</source>
        <translation>%1 von %2 (%3 mit %4 x %5 Pixeln)</translation>
    </message>
    <message>
        <source>%1 is not built: it would need %2, and %3 of memory is free. %4; a shorter text, fewer messages or a smaller sign make a smaller build.</source>
        <translation>%1 wird nicht erstellt: nötig wären %2, frei sind %3 Speicher. %4; ein kürzerer Text, weniger Nachrichten oder eine kleinere Anzeige ergeben eine kleinere Erstellung.</translation>
    </message>
    <message>
        <source>%1 ran out of memory: it needs %2. %3; a shorter text, fewer messages or a smaller sign make a smaller build.</source>
        <translation>%1: der Speicher reicht nicht, nötig sind %2. %3; ein kürzerer Text, weniger Nachrichten oder eine kleinere Anzeige ergeben eine kleinere Erstellung.</translation>
    </message>
    <message>
        <source>Not in any installed font: </source>
        <translation>In keiner installierten Schrift: </translation>
    </message>
    <message>
        <source>a delay of %1 hundredth is shown as 10 by most players; %2 or more is honoured</source>
        <translation>eine Verzögerung von %L1 Hundertstel zeigen die meisten Player als 10; ab %L2 wird sie eingehalten</translation>
    </message>
    <message>
        <source>a delay of %1 hundredths is shown as 10 by most players; %2 or more is honoured</source>
        <translation>eine Verzögerung von %L1 Hundertsteln zeigen die meisten Player als 10; ab %L2 wird sie eingehalten</translation>
    </message>
    <message>
        <source> for %1</source>
        <translation> für %1</translation>
    </message>
    <message>
        <source>the sign is %1x%2 panels, %3 has %4x%5</source>
        <translation>die Anzeige hat %1x%2 Module, %3 hat %4x%5</translation>
    </message>
    <message>
        <source>%1x%2 pixels is larger than the %3x%4%5</source>
        <translation>%1x%2 Pixel sind größer als die %3x%4%5</translation>
    </message>
    <message>
        <source>any</source>
        <translation>beliebig</translation>
    </message>
    <message>
        <source>%1 bytes is more than the %2%3</source>
        <translation>%L1 Bytes sind mehr als die %L2%3</translation>
    </message>
    <message>
        <source>%1 frames is more than the %2%3</source>
        <translation>%L1 Bilder sind mehr als die %L2%3</translation>
    </message>
    <message>
        <source>the connection was refused</source>
        <translation>die Verbindung wurde abgelehnt</translation>
    </message>
    <message>
        <source>no such host</source>
        <translation>unbekannter Host</translation>
    </message>
    <message>
        <source>%1 got no answer within %2 s</source>
        <translation>%1 bekam keine Antwort innerhalb von %L2 s</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>%1 fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not wled:HOST[:PORT] or awtrix:HOST[:PORT]</source>
        <translation>„%1“ ist weder wled:HOST[:PORT] noch awtrix:HOST[:PORT]</translation>
    </message>
    <message>
        <source>sign %1: cannot read %2: %3</source>
        <translation>Anzeige %1: kann %2 nicht lesen: %3</translation>
    </message>
    <message>
        <source>sign %1: </source>
        <translation>Anzeige %1: </translation>
    </message>
    <message>
        <source>%1: the sign did not take the password</source>
        <translation>%1: die Anzeige hat das Passwort nicht angenommen</translation>
    </message>
    <message>
        <source>%1: the sign asks for a password (--password-file or MARQUELL_SIGN_PASSWORD)</source>
        <translation>%1: die Anzeige verlangt ein Passwort (--password-file oder MARQUELL_SIGN_PASSWORD)</translation>
    </message>
    <message>
        <source>%1 answered %2 %3</source>
        <translation>%1 antwortete %2 %3</translation>
    </message>
    <message>
        <source>%1 answered something that is not JSON; is it a WLED controller?</source>
        <translation>%1 antwortete mit etwas, das kein JSON ist; ist es ein WLED-Controller?</translation>
    </message>
    <message>
        <source>%1 answered %2, not success</source>
        <translation>%1 antwortete %2, nicht success</translation>
    </message>
    <message>
        <source>%1 answered &quot;%2&quot;, not OK; is it an AWTRIX 3 controller?</source>
        <translation>%1 antwortete „%2“, nicht OK; ist es ein AWTRIX-3-Controller?</translation>
    </message>
    <message>
        <source>%1 more</source>
        <translation>%L1 weitere</translation>
    </message>
    <message>
        <source>unknown effect &quot;%1&quot;; the effects are %2</source>
        <translation>unbekannter Effekt „%1“; die Effekte sind %2</translation>
    </message>
    <message>
        <source>size %1 is not from %2 to %3</source>
        <translation>Größe %1 liegt nicht zwischen %2 und %3</translation>
    </message>
    <message>
        <source>unknown style &quot;%1&quot;; the styles are %2</source>
        <translation>unbekannter Stil „%1“; die Stile sind %2</translation>
    </message>
    <message>
        <source>message text longer than %1 characters</source>
        <translation>Text der Nachricht länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>line too short: a message line fills columns 1 to %1, its text follows from column %2</source>
        <translation>Zeile zu kurz: eine Nachrichtenzeile füllt die Spalten 1 bis %1, ihr Text folgt ab Spalte %2</translation>
    </message>
    <message>
        <source>a blank belongs here: effect in columns 1-11, font 13-24, size 26-28, style 32-42, text from %1</source>
        <translation>hier gehört ein Leerzeichen hin: Effekt in den Spalten 1-11, Schrift 13-24, Größe 26-28, Stil 32-42, Text ab %1</translation>
    </message>
    <message>
        <source>size &quot;%1&quot; is no whole number</source>
        <translation>Größe „%1“ ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>%1:%2: font &quot;%3&quot; is not offered here; drawing with &quot;%4&quot;, as the window does</source>
        <translation>%1:%2: Schrift „%3“ wird hier nicht angeboten; gezeichnet wird mit „%4“, wie im Fenster</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. The folder &quot;%2&quot; takes no new files.</source>
        <translation>Die Datei „%1“ kann nicht angelegt werden. Der Ordner „%2“ nimmt keine neuen Dateien an.</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is no whole number above 0</source>
        <translation>%1: „%2“ ist keine ganze Zahl über 0</translation>
    </message>
    <message>
        <source>%1: %2 is too large</source>
        <translation>%1: %2 ist zu groß</translation>
    </message>
    <message>
        <source>panels: &quot;%1&quot; is not WIDTHxHEIGHT</source>
        <translation>panels: „%1“ hat nicht die Form BREITExHÖHE</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;; the keys are panels, max-width, max-height, max-bytes, max-frames and shortest-delay</source>
        <translation>unbekannter Schlüssel „%1“; die Schlüssel sind panels, max-width, max-height, max-bytes, max-frames und shortest-delay</translation>
    </message>
    <message>
        <source>a profile needs a name</source>
        <translation>ein Profil braucht einen Namen</translation>
    </message>
    <message>
        <source>the name &quot;%1&quot; is taken</source>
        <translation>der Name „%1“ ist schon vergeben</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is neither [NAME] nor KEY = VALUE</source>
        <translation>„%1“ ist weder [NAME] noch SCHLÜSSEL = WERT</translation>
    </message>
    <message>
        <source>a key before the first [NAME]</source>
        <translation>ein Schlüssel vor dem ersten [NAME]</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name the animation on the sign: use 1 to 24 letters, digits, &apos;-&apos; or &apos;_&apos; (--send-name)</source>
        <translation>„%1“ kann die Animation auf der Anzeige nicht benennen: 1 bis 24 Buchstaben, Ziffern, &apos;-&apos; oder &apos;_&apos; verwenden (--send-name)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a C name for the header: use a letter, then letters, digits and single &apos;_&apos; between them</source>
        <translation>„%1“ ist kein C-Name für den Header: einen Buchstaben verwenden, dann Buchstaben, Ziffern und einzelne &apos;_&apos; dazwischen</translation>
    </message>
    <message>
        <source>the effect is missing</source>
        <translation>der Effekt fehlt</translation>
    </message>
    <message>
        <source>the effect must be in double quotes</source>
        <translation>der Effekt muss in doppelten Anführungszeichen stehen</translation>
    </message>
    <message>
        <source>a blank belongs after the closing quote of the effect</source>
        <translation>nach dem schließenden Anführungszeichen des Effekts gehört ein Leerzeichen</translation>
    </message>
    <message>
        <source>\x in the effect needs two hexadecimal digits</source>
        <translation>\x im Effekt braucht zwei Hexadezimalziffern</translation>
    </message>
    <message>
        <source>unknown escape &quot;\%1&quot; in the effect; use \&quot; \\ \n \r \t or \xHH</source>
        <translation>unbekannte Escape-Folge „\%1“ im Effekt; möglich sind \&quot; \\ \n \r \t oder \xHH</translation>
    </message>
    <message>
        <source>the effect has no closing quote</source>
        <translation>der Effekt hat kein schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>the font is missing</source>
        <translation>die Schrift fehlt</translation>
    </message>
    <message>
        <source>the font must be in double quotes</source>
        <translation>die Schrift muss in doppelten Anführungszeichen stehen</translation>
    </message>
    <message>
        <source>a blank belongs after the closing quote of the font</source>
        <translation>nach dem schließenden Anführungszeichen der Schrift gehört ein Leerzeichen</translation>
    </message>
    <message>
        <source>\x in the font needs two hexadecimal digits</source>
        <translation>\x in der Schrift braucht zwei Hexadezimalziffern</translation>
    </message>
    <message>
        <source>unknown escape &quot;\%1&quot; in the font; use \&quot; \\ \n \r \t or \xHH</source>
        <translation>unbekannte Escape-Folge „\%1“ in der Schrift; möglich sind \&quot; \\ \n \r \t oder \xHH</translation>
    </message>
    <message>
        <source>the font has no closing quote</source>
        <translation>die Schrift hat kein schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>the size is missing</source>
        <translation>die Größe fehlt</translation>
    </message>
    <message>
        <source>the size &quot;%1&quot; is no whole number</source>
        <translation>die Größe „%1“ ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>the style is missing</source>
        <translation>der Stil fehlt</translation>
    </message>
    <message>
        <source>the style must be in double quotes</source>
        <translation>der Stil muss in doppelten Anführungszeichen stehen</translation>
    </message>
    <message>
        <source>a blank belongs after the closing quote of the style</source>
        <translation>nach dem schließenden Anführungszeichen des Stils gehört ein Leerzeichen</translation>
    </message>
    <message>
        <source>\x in the style needs two hexadecimal digits</source>
        <translation>\x im Stil braucht zwei Hexadezimalziffern</translation>
    </message>
    <message>
        <source>unknown escape &quot;\%1&quot; in the style; use \&quot; \\ \n \r \t or \xHH</source>
        <translation>unbekannte Escape-Folge „\%1“ im Stil; möglich sind \&quot; \\ \n \r \t oder \xHH</translation>
    </message>
    <message>
        <source>the style has no closing quote</source>
        <translation>der Stil hat kein schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>the text is missing</source>
        <translation>der Text fehlt</translation>
    </message>
    <message>
        <source>the text must be in double quotes</source>
        <translation>der Text muss in doppelten Anführungszeichen stehen</translation>
    </message>
    <message>
        <source>a blank belongs after the closing quote of the text</source>
        <translation>nach dem schließenden Anführungszeichen des Texts gehört ein Leerzeichen</translation>
    </message>
    <message>
        <source>\x in the text needs two hexadecimal digits</source>
        <translation>\x im Text braucht zwei Hexadezimalziffern</translation>
    </message>
    <message>
        <source>unknown escape &quot;\%1&quot; in the text; use \&quot; \\ \n \r \t or \xHH</source>
        <translation>unbekannte Escape-Folge „\%1“ im Text; möglich sind \&quot; \\ \n \r \t oder \xHH</translation>
    </message>
    <message>
        <source>the text has no closing quote</source>
        <translation>der Text hat kein schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>the profile&apos;s name is missing</source>
        <translation>der Name des Profils fehlt</translation>
    </message>
    <message>
        <source>the profile&apos;s name must be in double quotes</source>
        <translation>der Name des Profils muss in doppelten Anführungszeichen stehen</translation>
    </message>
    <message>
        <source>a blank belongs after the closing quote of the profile&apos;s name</source>
        <translation>nach dem schließenden Anführungszeichen des Profilnamens gehört ein Leerzeichen</translation>
    </message>
    <message>
        <source>\x in the profile&apos;s name needs two hexadecimal digits</source>
        <translation>\x im Namen des Profils braucht zwei Hexadezimalziffern</translation>
    </message>
    <message>
        <source>unknown escape &quot;\%1&quot; in the profile&apos;s name; use \&quot; \\ \n \r \t or \xHH</source>
        <translation>unbekannte Escape-Folge „\%1“ im Namen des Profils; möglich sind \&quot; \\ \n \r \t oder \xHH</translation>
    </message>
    <message>
        <source>the profile&apos;s name has no closing quote</source>
        <translation>der Name des Profils hat kein schließendes Anführungszeichen</translation>
    </message>
    <message>
        <source>the format name is missing</source>
        <translation>der Name des Formats fehlt</translation>
    </message>
    <message>
        <source>the format version is missing</source>
        <translation>die Version des Formats fehlt</translation>
    </message>
    <message>
        <source>the keyword is missing</source>
        <translation>das Schlüsselwort fehlt</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>der Wert von %1 fehlt</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is no whole number</source>
        <translation>%1 „%2“ ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>%1 %2 is not from %3 to %4</source>
        <translation>%1 %2 liegt nicht zwischen %3 und %4</translation>
    </message>
    <message>
        <source>%1 is &quot;yes&quot; or &quot;no&quot;, not &quot;%2&quot;</source>
        <translation>%1 ist „yes“ oder „no“, nicht „%2“</translation>
    </message>
    <message>
        <source>font &quot;%1&quot; is not offered here; drawing with &quot;%2&quot;, as the window does</source>
        <translation>Schrift „%1“ wird hier nicht angeboten; gezeichnet wird mit „%2“, wie im Fenster</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no colour; choose White, Red, Amber, Green, Blue or #RRGGBB</source>
        <translation>„%1“ ist keine Farbe; zur Wahl stehen White, Red, Amber, Green, Blue oder #RRGGBB</translation>
    </message>
    <message>
        <source>profile came with list format version %1; the first line must then be &quot;marquell-list %1&quot;</source>
        <translation>profile gibt es erst ab Version %1 des Listenformats; die erste Zeile muss dann „marquell-list %1“ lauten</translation>
    </message>
    <message>
        <source>the profile&apos;s name is empty; leave the line out for no profile</source>
        <translation>der Name des Profils ist leer; für kein Profil die Zeile weglassen</translation>
    </message>
    <message>
        <source>the first line must be &quot;marquell-list %1&quot;</source>
        <translation>die erste Zeile muss „marquell-list %1“ lauten</translation>
    </message>
    <message>
        <source>list format version %1 is newer than this program reads (%2); a newer Marquell wrote it</source>
        <translation>Version %1 des Listenformats ist neuer als die, die dieses Programm liest (%2); ein neueres Marquell hat sie geschrieben</translation>
    </message>
    <message>
        <source>line longer than %1 characters</source>
        <translation>Zeile länger als %L1 Zeichen</translation>
    </message>
    <message>
        <source>a message line ends after its text</source>
        <translation>eine Nachrichtenzeile endet nach ihrem Text</translation>
    </message>
    <message>
        <source>%1 is given twice, first on line %2</source>
        <translation>%1 steht zweimal da, zuerst in Zeile %2</translation>
    </message>
    <message>
        <source>unknown keyword &quot;%1&quot;</source>
        <translation>unbekanntes Schlüsselwort „%1“</translation>
    </message>
    <message>
        <source>%1 takes one value</source>
        <translation>%1 nimmt genau einen Wert</translation>
    </message>
    <message>
        <source>holds no message</source>
        <translation>enthält keine Nachricht</translation>
    </message>
    <message>
        <source>holds no message line</source>
        <translation>enthält keine Nachrichtenzeile</translation>
    </message>
    <message>
        <source>sign profile &quot;%1&quot; is neither built in nor among the user&apos;s profiles (%2); its limits are not checked</source>
        <translation>das Anzeigeprofil „%1“ ist weder eingebaut noch unter den Profilen des Benutzers (%2); seine Grenzen werden nicht geprüft</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>nicht lesbar: %1</translation>
    </message>
    <message>
        <source>a folder is not a list; a list is a file or a pipe</source>
        <translation>ein Ordner ist keine Liste; eine Liste ist eine Datei oder eine Pipe</translation>
    </message>
    <message>
        <source>a device is not a list; a list is a file or a pipe</source>
        <translation>ein Gerät ist keine Liste; eine Liste ist eine Datei oder eine Pipe</translation>
    </message>
    <message>
        <source>a socket is not a list; a list is a file or a pipe</source>
        <translation>ein Socket ist keine Liste; eine Liste ist eine Datei oder eine Pipe</translation>
    </message>
    <message>
        <source>no regular file is not a list; a list is a file or a pipe</source>
        <translation>keine gewöhnliche Datei und damit keine Liste; eine Liste ist eine Datei oder eine Pipe</translation>
    </message>
    <message>
        <source>larger than %1 MB; a list holds at most %1 MB</source>
        <translation>größer als %L1 MB; eine Liste fasst höchstens %L1 MB</translation>
    </message>
    <message>
        <source>more than %1 lines; a list holds at most %1</source>
        <translation>mehr als %L1 Zeilen; eine Liste fasst höchstens %L1</translation>
    </message>
    <message>
        <source>not UTF-8 text: byte 0x%1 at offset %2 is not valid</source>
        <translation>kein UTF-8-Text: Byte 0x%1 an Position %L2 ist ungültig</translation>
    </message>
</context>
</TS>
