<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>CoreTexts</name>
    <message>
        <source>JPEG Bitmap (*.jpg)</source>
        <translation>Image JPEG (*.jpg)</translation>
    </message>
    <message>
        <source>Windows Bitmap (*.bmp)</source>
        <translation>Bitmap Windows (*.bmp)</translation>
    </message>
    <message>
        <source>Animated GIF (*.gif)</source>
        <translation>GIF animé (*.gif)</translation>
    </message>
    <message>
        <source>Still GIF (*.gif)</source>
        <translation>GIF fixe (*.gif)</translation>
    </message>
    <message>
        <source>Targa Bitmap (*.tga)</source>
        <translation>Image Targa (*.tga)</translation>
    </message>
    <message>
        <source>TIFF Bitmap (*.tif)</source>
        <translation>Image TIFF (*.tif)</translation>
    </message>
    <message>
        <source>PaintBrush (*.pcx)</source>
        <translation>Image PaintBrush (*.pcx)</translation>
    </message>
    <message>
        <source>Portable Network Graphics (*.png)</source>
        <translation>Graphique PNG (*.png)</translation>
    </message>
    <message>
        <source>Windows Icon (*.ico)</source>
        <translation>Icône Windows (*.ico)</translation>
    </message>
    <message>
        <source>JPEG Bitmap (JPG)</source>
        <translation>Image JPEG (JPG)</translation>
    </message>
    <message>
        <source>CompuServe Bitmap (GIF)</source>
        <translation>Image CompuServe (GIF)</translation>
    </message>
    <message>
        <source>TIFF Bitmap (TIF)</source>
        <translation>Image TIFF (TIF)</translation>
    </message>
    <message>
        <source>PaintBrush (PCX)</source>
        <translation>Image PaintBrush (PCX)</translation>
    </message>
    <message>
        <source>Portable Network Graphics (PNG)</source>
        <translation>Graphique PNG (PNG)</translation>
    </message>
    <message>
        <source>Windows Bitmap (BMP)</source>
        <translation>Bitmap Windows (BMP)</translation>
    </message>
    <message>
        <source>OS/2 Bitmap (BMP)</source>
        <translation>Bitmap OS/2 (BMP)</translation>
    </message>
    <message>
        <source>Targa Bitmap (TGA)</source>
        <translation>Image Targa (TGA)</translation>
    </message>
    <message>
        <source>Portable PixMap (PXM)</source>
        <translation>Pixmap portable (PXM)</translation>
    </message>
    <message>
        <source>Portable PixMap (PPM)</source>
        <translation>Pixmap portable (PPM)</translation>
    </message>
    <message>
        <source>Portable GreyMap (PGM)</source>
        <translation>Image en niveaux de gris portable (PGM)</translation>
    </message>
    <message>
        <source>Portable Bitmap (PBM)</source>
        <translation>Bitmap portable (PBM)</translation>
    </message>
    <message>
        <source>JPEG2000 (JP2)</source>
        <translation>Image JPEG 2000 (JP2)</translation>
    </message>
    <message>
        <source>JPEG2000 Code Stream (J2K)</source>
        <translation>Flux de code JPEG 2000 (J2K)</translation>
    </message>
    <message>
        <source>Multipage PCX (DCX)</source>
        <translation>PCX multipage (DCX)</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Black&amp;White</source>
        <translation>Noir et blanc</translation>
    </message>
    <message>
        <source>GrayScale</source>
        <translation>Niveaux de gris</translation>
    </message>
    <message>
        <source>Emboss</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>Invert</source>
        <translation>Inverser</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Flou</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Netteté</translation>
    </message>
    <message>
        <source>Noise</source>
        <translation>Bruit</translation>
    </message>
    <message>
        <source>Brighten</source>
        <translation>Éclaircir</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rouge</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Task has been finished.
Do you want to open output folder?</source>
        <translation>La tâche est terminée.
Voulez-vous ouvrir le dossier de sortie ?</translation>
    </message>
    <message>
        <source>Please select output folder!</source>
        <translation>Veuillez choisir un dossier de sortie !</translation>
    </message>
    <message>
        <source>Error! current path is disabled!</source>
        <translation>Erreur ! Le chemin actuel est inutilisable !</translation>
    </message>
    <message>
        <source>Please input video file.</source>
        <translation>Veuillez indiquer un fichier vidéo.</translation>
    </message>
    <message>
        <source>Cannot do convert, Error: </source>
        <translation>Conversion impossible, erreur : </translation>
    </message>
    <message>
        <source>
already exist,overwrite currently file?</source>
        <translation>
existe déjà. Remplacer le fichier existant ?</translation>
    </message>
    <message>
        <source>Time Error: It may cause by the reasons below.
1. Incorrect time format.
2. Start point shouldn&apos;t be longer than End point.</source>
        <translation>Erreur de temps : causes possibles :
1. Format de l&apos;heure incorrect.
2. Le point de départ ne doit pas dépasser le point de fin.</translation>
    </message>
    <message>
        <source>Animated GIF</source>
        <translation>GIF animé</translation>
    </message>
    <message>
        <source>Still GIF</source>
        <translation>GIF fixe</translation>
    </message>
    <message>
        <source>Black/White</source>
        <translation>Noir et blanc</translation>
    </message>
    <message>
        <source>Launch error, please reinstall.</source>
        <translation>Erreur au lancement, veuillez réinstaller Velmora.</translation>
    </message>
    <message>
        <source>Fail to recognize the video format!</source>
        <translation>Le format de la vidéo n’a pas été reconnu !</translation>
    </message>
    <message>
        <source>WebP Image (*.webp)</source>
        <translation>Image WebP (*.webp)</translation>
    </message>
    <message>
        <source>AVIF Image (*.avif)</source>
        <translation>Image AVIF (*.avif)</translation>
    </message>
    <message>
        <source>JPEG XL Image (*.jxl)</source>
        <translation>Image JPEG XL (*.jxl)</translation>
    </message>
    <message>
        <source>Animated WebP (*.webp)</source>
        <translation>WebP animé (*.webp)</translation>
    </message>
    <message>
        <source>Animated PNG (*.png)</source>
        <translation>PNG animé (*.png)</translation>
    </message>
    <message>
        <source>WebP Image (WEBP)</source>
        <translation>Image WebP (WEBP)</translation>
    </message>
    <message>
        <source>AVIF Image (AVIF)</source>
        <translation>Image AVIF (AVIF)</translation>
    </message>
    <message>
        <source>JPEG XL Image (JXL)</source>
        <translation>Image JPEG XL (JXL)</translation>
    </message>
    <message>
        <source>Animated WebP</source>
        <translation>WebP animé</translation>
    </message>
</context>
<context>
    <name>MainWindowKeys</name>
    <message>
        <source>Video file</source>
        <translation>Fichier vidéo</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Dossier de sortie</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Aperçu</translation>
    </message>
    <message>
        <source>Open a video (Ctrl+O)</source>
        <translation>Ouvrir une vidéo (Ctrl+O)</translation>
    </message>
    <message>
        <source>Write the pictures (Ctrl+Enter)</source>
        <translation>Écrire les images (Ctrl+Entrée)</translation>
    </message>
    <message>
        <source>Stop writing pictures (Esc)</source>
        <translation>Arrêter l’écriture des images (Échap)</translation>
    </message>
    <message>
        <source>Open the user guide (F1)</source>
        <translation>Ouvrir le guide de l’utilisateur (F1)</translation>
    </message>
    <message>
        <source>Save the frame shown as a picture (Ctrl+Shift+S)</source>
        <translation>Enregistrer l’image affichée (Ctrl+Maj+S)</translation>
    </message>
    <message>
        <source>Space plays and pauses the video</source>
        <translation>La barre d’espace lit la vidéo et la met en pause</translation>
    </message>
</context>
<context>
    <name>PlatformServices</name>
    <message>
        <source>Tips</source>
        <translation>Conseil</translation>
    </message>
</context>
<context>
    <name>QueuePanel</name>
    <message>
        <source>Queue</source>
        <translation>File d’attente</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Length</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>State</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Take the chosen video out of the queue.</source>
        <translation>Retire la vidéo choisie de la file d’attente.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vider</translation>
    </message>
    <message>
        <source>Keep only the loaded video.</source>
        <translation>Ne garde que la vidéo chargée.</translation>
    </message>
    <message>
        <source>Queued</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Done, with problems</source>
        <translation>Terminé, avec des problèmes</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échec</translation>
    </message>
    <message>
        <source>Not run</source>
        <translation>Non traité</translation>
    </message>
    <message>
        <source>%1 videos</source>
        <translation>%1 vidéos</translation>
    </message>
    <message>
        <source>Start writes the pictures of every video.</source>
        <translation>Démarrer écrit les images de chaque vidéo.</translation>
    </message>
    <message>
        <source>%1 of %2 videos done</source>
        <translation>%1 vidéos sur %2 terminées</translation>
    </message>
</context>
<context>
    <name>SetupIni</name>
    <message>
        <source>%1 belongs to another user, and Velmora writes nothing there</source>
        <translation>%1 appartient à un autre utilisateur, et Velmora n’y écrit rien</translation>
    </message>
    <message>
        <source>%1 cannot be made or written</source>
        <translation>%1 ne peut être ni créé ni écrit</translation>
    </message>
    <message>
        <source>Settings are kept in %1Setup.ini: %2.</source>
        <translation>Les réglages sont conservés dans %1Setup.ini : %2.</translation>
    </message>
    <message>
        <source>there is no documents folder</source>
        <translation>il n’y a pas de dossier de documents</translation>
    </message>
    <message>
        <source>Settings are not kept: %1. Choose the output folder before the first run.</source>
        <translation>Les réglages ne sont pas conservés : %1. Choisissez le dossier de sortie avant la première conversion.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Please click the right &quot;Load&quot; button to add your video.</source>
        <translation>Veuillez cliquer sur le bouton « Charger » à droite pour ajouter votre vidéo.</translation>
    </message>
    <message>
        <source>Please select path:</source>
        <translation>Veuillez choisir un dossier :</translation>
    </message>
    <message>
        <source>Start point: </source>
        <translation>Début : </translation>
    </message>
    <message>
        <source>End point: </source>
        <translation>Fin : </translation>
    </message>
    <message>
        <source>Original Info: </source>
        <translation>Original : </translation>
    </message>
    <message>
        <source>Load Video:</source>
        <translation>Vidéo :</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Lire</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Mettre en pause</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capturer</translation>
    </message>
    <message>
        <source>Original Info: Unknown</source>
        <translation>Original : inconnu</translation>
    </message>
    <message>
        <source>Start point: 00:00:00</source>
        <translation>Début : 00:00:00</translation>
    </message>
    <message>
        <source>End point: 00:00:00</source>
        <translation>Fin : 00:00:00</translation>
    </message>
    <message>
        <source>Start and end time</source>
        <translation>Heure de début et de fin</translation>
    </message>
    <message>
        <source>Output Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Effect</source>
        <translation>Effet</translation>
    </message>
    <message>
        <source>Frames</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Output Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Output Folder:</source>
        <translation>Destination :</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Parcourir</translation>
    </message>
    <message>
        <source>Product overview</source>
        <translation>Présentation du produit</translation>
    </message>
    <message>
        <source>Support via email</source>
        <translation>Assistance par e-mail</translation>
    </message>
    <message>
        <source>Support via Twitter</source>
        <translation>Assistance sur Twitter</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>All Media (*.avi *.mpg *.mpeg *.m1v *.mp2 *.wmv *.wm *.asf *.vob *.flv *.swf *.dvr-ms *.rm *.rmvb *.mp4 *.3gp *.mov *.mkv)</source>
        <translation>Tous les médias (*.avi *.mpg *.mpeg *.m1v *.mp2 *.wmv *.wm *.asf *.vob *.flv *.swf *.dvr-ms *.rm *.rmvb *.mp4 *.3gp *.mov *.mkv)</translation>
    </message>
    <message>
        <source>Other Media *.* (*)</source>
        <translation>Autres médias *.* (*)</translation>
    </message>
    <message>
        <source>The output folder is used until Velmora ends: no folder can keep the settings.</source>
        <translation>Le dossier de sortie sert jusqu’à la fermeture de Velmora : aucun dossier ne peut conserver les réglages.</translation>
    </message>
    <message>
        <source>The output folder could not be saved in %1.</source>
        <translation>Le dossier de sortie n’a pas pu être enregistré dans %1.</translation>
    </message>
    <message>
        <source>Velmora could not open %1: no program for it could be started.</source>
        <translation>Velmora n’a pas pu ouvrir %1 : aucun programme adapté n’a pu être lancé.</translation>
    </message>
    <message>
        <source>Save Picture As</source>
        <translation>Enregistrer l’image sous</translation>
    </message>
    <message>
        <source>Not while pictures are being written.</source>
        <translation>Impossible pendant l’écriture des images.</translation>
    </message>
    <message>
        <source>Load a video first.</source>
        <translation>Chargez d’abord une vidéo.</translation>
    </message>
    <message>
        <source>Pause the video first.</source>
        <translation>Mettez d’abord la vidéo en pause.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number of pictures per second.</source>
        <translation>« %1 » n’est pas un nombre d’images par seconde.</translation>
    </message>
    <message>
        <source>The picture names &quot;%1&quot; cannot be used: %2.</source>
        <translation>Les noms d’images « %1 » ne peuvent pas servir : %2.</translation>
    </message>
    <message>
        <source>These frames cannot be taken: %1.</source>
        <translation>Ces images ne peuvent pas être prises : %1.</translation>
    </message>
    <message>
        <source>Move start point back</source>
        <translation>Reculer le point de départ</translation>
    </message>
    <message>
        <source>Move end point forward</source>
        <translation>Avancer le point de fin</translation>
    </message>
    <message>
        <source>Set start here</source>
        <translation>Définir le début ici</translation>
    </message>
    <message>
        <source>Set end here</source>
        <translation>Définir la fin ici</translation>
    </message>
    <message>
        <source>The pictures of &quot;%1&quot; and &quot;%2&quot; would take the same names in the output folder. Take one of them out of the queue, or rename one of the videos.</source>
        <translation>Les images de « %1 » et de « %2 » prendraient les mêmes noms dans le dossier de sortie. Retirez l’une des deux vidéos de la file d’attente ou renommez-en une.</translation>
    </message>
    <message>
        <source>No video of the queue could be converted; each row says why.</source>
        <translation>Aucune vidéo de la file d’attente n’a pu être convertie ; chaque ligne indique pourquoi.</translation>
    </message>
    <message>
        <source>The queue has been finished: %1 of %2 videos converted.</source>
        <translation>La file d’attente est terminée : %1 vidéos sur %2 converties.</translation>
    </message>
    <message>
        <source>1 video could not be converted; its row says why.</source>
        <translation>1 vidéo n’a pas pu être convertie ; sa ligne indique pourquoi.</translation>
    </message>
    <message>
        <source>%1 videos could not be converted; their rows say why.</source>
        <translation>%1 vidéos n’ont pas pu être converties ; leurs lignes indiquent pourquoi.</translation>
    </message>
    <message>
        <source>The pictures are in %1.</source>
        <translation>Les images se trouvent dans %1.</translation>
    </message>
    <message>
        <source>Do you want to open the output folder?</source>
        <translation>Voulez-vous ouvrir le dossier de sortie ?</translation>
    </message>
</context>
<context>
    <name>Tabout_form</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
</context>
<context>
    <name>Tsure_Form</name>
    <message>
        <source>Tips</source>
        <translation>Conseil</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Écraser</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Tout écraser</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ignorer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>WindowRunHost</name>
    <message>
        <source>Velmora could not open the folder %1: no file manager could be started.</source>
        <translation>Velmora n’a pas pu ouvrir le dossier %1 : aucun gestionnaire de fichiers n’a pu être lancé.</translation>
    </message>
    <message>
        <source>Kept %1 of %2 frames: an animated GIF of this height holds at most %1.</source>
        <translation>%1 images sur %2 ont été gardées : un GIF animé de cette hauteur en contient au plus %1.</translation>
    </message>
</context>
<context>
    <name>velmora::artwork</name>
    <message>
        <source>Load</source>
        <translation>Charger</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Lancer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Click “Load” to open a video</source>
        <translation>Ouvrez une vidéo avec « Charger »</translation>
    </message>
    <message>
        <source>or drag a video file from your file manager and drop it here</source>
        <translation>ou glissez-déposez ici un fichier vidéo du gestionnaire de fichiers</translation>
    </message>
    <message>
        <source>Video to still pictures</source>
        <translation>De la vidéo aux images fixes</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Made by Brindlewick</source>
        <translation>Réalisé par Brindlewick</translation>
    </message>
    <message>
        <source>Brindlewick makes small, friendly tools for people who work with video. Velmora turns any stretch of a video into numbered still pictures or one animated GIF.</source>
        <translation>Brindlewick crée de petits outils conviviaux pour ceux qui travaillent la vidéo. Velmora transforme tout passage d’une vidéo en images fixes numérotées ou en un GIF animé.</translation>
    </message>
    <message>
        <source>Free software under the GNU General Public License, version 3 or later.</source>
        <translation>Logiciel libre sous licence publique générale GNU, version 3 ou ultérieure.</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_Format</name>
    <message>
        <source>JPEG compression needs 24-Bit True Color.</source>
        <translation>La compression JPEG exige des couleurs vraies 24 bits.</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Réglages</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>File Format :</source>
        <translation>Format de fichier :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Faible</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Élevée</translation>
    </message>
    <message>
        <source>Quality :</source>
        <translation>Qualité :</translation>
    </message>
    <message>
        <source>Quality : </source>
        <translation>Qualité : </translation>
    </message>
    <message>
        <source>B/W</source>
        <translation>N/B</translation>
    </message>
    <message>
        <source>B/W_Dithering</source>
        <translation>N/B tramé</translation>
    </message>
    <message>
        <source>16 Color</source>
        <translation>16 couleurs</translation>
    </message>
    <message>
        <source>256 Color</source>
        <translation>256 couleurs</translation>
    </message>
    <message>
        <source>24-Bit True Color</source>
        <translation>Couleurs vraies 24 bits</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rapide</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Lent</translation>
    </message>
    <message>
        <source>Time delay for each picture  : 0.01 second(s).</source>
        <translation>Durée de chaque image : 0.01 seconde(s).</translation>
    </message>
    <message>
        <source>Best Quality (slowest)</source>
        <translation>Meilleure qualité (la plus lente)</translation>
    </message>
    <message>
        <source>Windows 256 Colors</source>
        <translation>Windows 256 couleurs</translation>
    </message>
    <message>
        <source>Netscape 216 Colors</source>
        <translation>Netscape 216 couleurs</translation>
    </message>
    <message>
        <source>GrayScale </source>
        <translation>Niveaux de gris </translation>
    </message>
    <message>
        <source>Windows 20 Colors</source>
        <translation>Windows 20 couleurs</translation>
    </message>
    <message>
        <source>Windows 4 GrayScale </source>
        <translation>Windows 4 niveaux de gris </translation>
    </message>
    <message>
        <source>Monochrome B/W</source>
        <translation>Monochrome N/B</translation>
    </message>
    <message>
        <source>Dither Color</source>
        <translation>Tramer les couleurs</translation>
    </message>
    <message>
        <source>Monochrome</source>
        <translation>Monochrome</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Compression :</source>
        <translation>Compression :</translation>
    </message>
    <message>
        <source>UNCOMPRESSED</source>
        <translation>SANS COMPRESSION</translation>
    </message>
    <message>
        <source>TranspColor </source>
        <translation>Couleur transparente </translation>
    </message>
    <message>
        <source>Size :</source>
        <translation>Taille :</translation>
    </message>
    <message>
        <source>Color :</source>
        <translation>Couleurs :</translation>
    </message>
    <message>
        <source>16M Color</source>
        <translation>16 M de couleurs</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>« %1 » n’est pas un nombre entier valide</translation>
    </message>
    <message>
        <source>Time delay for each picture : </source>
        <translation>Durée de chaque image : </translation>
    </message>
    <message>
        <source> second(s), the shortest a GIF plays.</source>
        <translation> seconde(s), la plus courte qu’un GIF puisse lire.</translation>
    </message>
    <message>
        <source> second(s).</source>
        <translation> seconde(s).</translation>
    </message>
    <message>
        <source>Cannot write the settings file &quot;%1&quot;.</source>
        <translation>Impossible d’écrire le fichier de réglages « %1 ».</translation>
    </message>
    <message>
        <source>Quality : %1</source>
        <translation>Qualité : %1</translation>
    </message>
    <message>
        <source>Delay : %1 s, the shortest</source>
        <translation>Délai : %1 s, le plus court</translation>
    </message>
    <message>
        <source>Delay : %1 s</source>
        <translation>Délai : %1 s</translation>
    </message>
    <message>
        <source>Lossless (every pixel exact)</source>
        <translation>Sans perte (chaque pixel exact)</translation>
    </message>
    <message>
        <source>Speed : %1 (slowest)</source>
        <translation>Vitesse : %1 (la plus lente)</translation>
    </message>
    <message>
        <source>Speed : %1 (fastest)</source>
        <translation>Vitesse : %1 (la plus rapide)</translation>
    </message>
    <message>
        <source>Speed : %1</source>
        <translation>Vitesse : %1</translation>
    </message>
    <message>
        <source>Quality : %1 (distance %2)</source>
        <translation>Qualité : %1 (distance %2)</translation>
    </message>
    <message>
        <source>Effort : %1</source>
        <translation>Niveau d’effort : %1</translation>
    </message>
    <message>
        <source>Always lossless: every pixel exact.</source>
        <translation>Toujours sans perte : chaque pixel exact.</translation>
    </message>
    <message>
        <source>Tone mapped, Möbius curve</source>
        <translation>Tons adaptés, courbe de Möbius</translation>
    </message>
    <message>
        <source>Tone mapped, BT.2390 curve</source>
        <translation>Tons adaptés, courbe BT.2390</translation>
    </message>
    <message>
        <source>Off: the samples as they are</source>
        <translation>Désactivé : les valeurs telles quelles</translation>
    </message>
    <message>
        <source>How pictures of a video of a high dynamic range (PQ or HLG) are made: its light mapped into the range of an ordinary screen, or taken as it is.</source>
        <translation>Comment sont faites les images d’une vidéo à grande plage dynamique (PQ ou HLG) : sa lumière ramenée à la plage d’un écran ordinaire, ou prise telle quelle.</translation>
    </message>
    <message>
        <source>HDR video :</source>
        <translation>Vidéo HDR :</translation>
    </message>
    <message>
        <source>16 bits a sample from 10- and 12-bit video</source>
        <translation>16 bits par valeur depuis une vidéo 10 et 12 bits</translation>
    </message>
    <message>
        <source>Keeps the video&apos;s own samples and colours, not tone mapped, at its own size and without an effect. A TIFF of PQ or HLG video keeps 8 bits: no TIFF colour profile describes its light.</source>
        <translation>Garde les valeurs et les couleurs propres de la vidéo, sans adaptation des tons, à sa propre taille et sans effet. Un TIFF d’une vidéo PQ ou HLG garde 8 bits : aucun profil de couleur TIFF ne décrit sa lumière.</translation>
    </message>
    <message>
        <source>No options</source>
        <translation>Aucune option</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_frames</name>
    <message>
        <source>Frames</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Total frames:</source>
        <translation>Images au total :</translation>
    </message>
    <message>
        <source>Images Per Second.</source>
        <translation>images par seconde.</translation>
    </message>
    <message>
        <source>Output frames:</source>
        <translation>Images produites :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Output Frames:</source>
        <translation>Images produites :</translation>
    </message>
    <message>
        <source>Total frames: </source>
        <translation>Images au total : </translation>
    </message>
    <message>
        <source>Output frames: </source>
        <translation>Images produites : </translation>
    </message>
    <message>
        <source>Per second</source>
        <translation>Par seconde</translation>
    </message>
    <message>
        <source>Every Nth</source>
        <translation>Une sur N</translation>
    </message>
    <message>
        <source>Frame list</source>
        <translation>Liste d’images</translation>
    </message>
    <message>
        <source>Time list</source>
        <translation>Liste de temps</translation>
    </message>
    <message>
        <source>Key frames</source>
        <translation>Images clés</translation>
    </message>
    <message>
        <source>Which frames the run takes pictures of</source>
        <translation>Les images de la vidéo que l’exécution enregistre</translation>
    </message>
    <message>
        <source>Names...</source>
        <translation>Noms...</translation>
    </message>
    <message>
        <source>The names of the pictures and the index file beside them</source>
        <translation>Les noms des images et le fichier d’index à côté</translation>
    </message>
    <message>
        <source>Every Nth frame, N =</source>
        <translation>Une image sur N, N =</translation>
    </message>
    <message>
        <source>e.g. 0,10,20-30</source>
        <translation>p. ex. 0,10,20-30</translation>
    </message>
    <message>
        <source>Frame numbers and ranges in rising order; the first frame of the video is 0</source>
        <translation>Numéros d’images et plages dans l’ordre croissant ; la première image de la vidéo est la 0</translation>
    </message>
    <message>
        <source>e.g. 1.5,00:01:02.250</source>
        <translation>p. ex. 1.5,00:01:02.250</translation>
    </message>
    <message>
        <source>Times in rising order, in seconds or hh:mm:ss.fff; each takes the first frame at or after it</source>
        <translation>Temps dans l’ordre croissant, en secondes ou hh:mm:ss.fff ; chacun prend la première image à ce temps ou après</translation>
    </message>
    <message>
        <source>The key frames of the time window.</source>
        <translation>Les images clés de la plage de temps.</translation>
    </message>
    <message>
        <source>The frames of this video cannot be counted: its file gives its pictures no times.</source>
        <translation>Impossible de compter les images de cette vidéo : son fichier ne leur donne aucun temps.</translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation>Scènes</translation>
    </message>
    <message>
        <source>Scene change at</source>
        <translation>Changement de scène à</translation>
    </message>
    <message>
        <source>How much the picture must change to start a new shot, from 0.5 to 100</source>
        <translation>De combien l’image doit changer pour qu’un nouveau plan commence, de 0,5 à 100</translation>
    </message>
    <message>
        <source>Choice by content</source>
        <translation>Choix selon le contenu</translation>
    </message>
    <message>
        <source>Sharpest frame of each interval</source>
        <translation>Image la plus nette de chaque intervalle</translation>
    </message>
    <message>
        <source>Of the frames each picture stands for, the sharpest one, not the first</source>
        <translation>Parmi les images que chaque image représente, la plus nette plutôt que la première</translation>
    </message>
    <message>
        <source>Leave out near-duplicates below</source>
        <translation>Omettre les quasi-doublons sous</translation>
    </message>
    <message>
        <source>A picture that differs from the last one written by less than this is not written</source>
        <translation>Une image qui diffère de la dernière écrite de moins que cette valeur n’est pas écrite</translation>
    </message>
    <message>
        <source>Finding the pictures... %1 %</source>
        <translation>Recherche des images... %1 %</translation>
    </message>
    <message>
        <source>The %1 &quot;%2&quot; is not a number from 0.5 to 100.</source>
        <translation>Le %1 « %2 » n’est pas un nombre de 0,5 à 100.</translation>
    </message>
    <message>
        <source>near-duplicate threshold</source>
        <translation>seuil de quasi-doublon</translation>
    </message>
    <message>
        <source>The pictures are found once a video is loaded.</source>
        <translation>Les images sont recherchées dès qu’une vidéo est chargée.</translation>
    </message>
    <message>
        <source>Finding the pictures...</source>
        <translation>Recherche des images...</translation>
    </message>
    <message>
        <source>1 picture</source>
        <translation>1 image</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <translation>%1 images</translation>
    </message>
    <message>
        <source>%1 left out as near-duplicates</source>
        <translation>%1 omises comme quasi-doublons</translation>
    </message>
    <message>
        <source>scene threshold</source>
        <translation>seuil de scène</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_names</name>
    <message>
        <source>Picture names</source>
        <translation>Noms des images</translation>
    </message>
    <message>
        <source>Names:</source>
        <translation>Noms :</translation>
    </message>
    <message>
        <source>{base} the video&apos;s name, {n} the picture&apos;s number, {frame} the frame&apos;s number ({frame:06} with 6 digits), {time} the frame&apos;s time</source>
        <translation>{base} le nom de la vidéo, {n} le numéro de l’image produite, {frame} le numéro de l’image dans la vidéo ({frame:06} sur 6 chiffres), {time} le temps de cette image</translation>
    </message>
    <message>
        <source>Index file:</source>
        <translation>Fichier d’index :</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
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
        <translation>Impossible d’écrire le fichier de réglages « %1 ».</translation>
    </message>
</context>
<context>
    <name>velmora::dialogs::TForm_size</name>
    <message>
        <source>Constrain Proportion</source>
        <translation>Conserver les proportions</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Original Size</source>
        <translation>Taille d’origine</translation>
    </message>
    <message>
        <source>User-defined</source>
        <translation>Personnalisée</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Largeur :</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Hauteur :</translation>
    </message>
    <message>
        <source>Interpolation Option for resize:</source>
        <translation>Interpolation du redimensionnement :</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Lisse</translation>
    </message>
    <message>
        <source>Sharpen</source>
        <translation>Net</translation>
    </message>
    <message>
        <source>Sawtooth</source>
        <translation>Crénelé</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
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
        <translation>Réglage du temps</translation>
    </message>
    <message>
        <source>Start point: </source>
        <translation>Début : </translation>
    </message>
    <message>
        <source>End point: </source>
        <translation>Fin : </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>velmora::frames::TForm_Effects</name>
    <message>
        <source>Effects</source>
        <translation>Effets</translation>
    </message>
</context>
<context>
    <name>velmora::ui::UpDownArrows</name>
    <message>
        <source>Step up</source>
        <translation>Augmenter d’un cran</translation>
    </message>
    <message>
        <source>Step down</source>
        <translation>Diminuer d’un cran</translation>
    </message>
</context>
</TS>
