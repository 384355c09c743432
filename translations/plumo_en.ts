<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr_FR">
<context>
    <name>App</name>
    <message>
        <source>&lt;p&gt;Convertit tes photos, vidéos et sons sur ton ordinateur. Les originaux ne sont jamais remplacés.&lt;/p&gt;&lt;p&gt;Plumo est un logiciel libre : tu peux le redistribuer et le modifier selon les termes de la &lt;a href=&quot;https://www.gnu.org/licenses/gpl-3.0.html&quot;&gt;licence publique générale GNU&lt;/a&gt;, version 3 ou ultérieure. Il est fourni sans aucune garantie.&lt;/p&gt;&lt;p&gt;Construit avec :&lt;/p&gt;&lt;ul&gt;</source>
        <translation>&lt;p&gt;Converts your photos, videos and sounds on your computer. The originals are never replaced.&lt;/p&gt;&lt;p&gt;Plumo is free software: you can redistribute it and change it under the terms of the &lt;a href=&quot;https://www.gnu.org/licenses/gpl-3.0.html&quot;&gt;GNU General Public License&lt;/a&gt;, version 3 or later. It comes with no warranty.&lt;/p&gt;&lt;p&gt;Built with:&lt;/p&gt;&lt;ul&gt;</translation>
    </message>
    <message>
        <source>À propos de Plumo</source>
        <translation>About Plumo</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Vidéos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Sons</source>
        <translation>Sounds</translation>
    </message>
    <message>
        <source>Préréglages Plumo</source>
        <translation>Plumo presets</translation>
    </message>
    <message>
        <source>Tout ce que Plumo lit (</source>
        <translation>Everything Plumo reads (</translation>
    </message>
    <message>
        <source>Tous les fichiers (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Plumo est déjà ouvert mais ne répond pas : rien n’a été ouvert. Réessaie dans un moment, ou quitte l’autre fenêtre de Plumo.</source>
        <translation>Plumo is already open but does not answer: nothing was opened. Try again in a moment, or quit the other Plumo window.</translation>
    </message>
    <message>
        <source>Aucun dossier temporaire pour la capture : %1
</source>
        <translation>No temporary folder for the capture: %1
</translation>
    </message>
    <message>
        <source>Aide : plumo --help
</source>
        <translation>Help: plumo --help
</translation>
    </message>
    <message>
        <source>&amp;Fichier</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Préférences…</source>
        <translation>Preferences…</translation>
    </message>
    <message>
        <source>Quoi de neuf…</source>
        <translation>What’s New…</translation>
    </message>
    <message>
        <source>Signaler un problème…</source>
        <translation>Report a Problem…</translation>
    </message>
    <message>
        <source>Rechercher les mises à jour…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>Préférences</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Mises à jour</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Ajouter des fichiers…</source>
        <translation>Add Files…</translation>
    </message>
    <message>
        <source>Convertir</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>Raccourcis</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>--size attend une largeur et une hauteur en pixels, par exemple 1920x1200.</source>
        <translation>--size needs a width and a height in pixels, for example 1920x1200.</translation>
    </message>
    <message>
        <source>Utilisation : plumo [FICHIER… | LIEN…]
Convertit images, vidéos et sons sur ton ordinateur. Les fichiers donnés rejoignent la liste de la fenêtre ;
si Plumo est déjà ouvert, ils lui sont passés.

  plumo://convert?file=…&amp;preset=…  des fichiers de Téléchargements, Documents, Bureau,
                                   Images ou Vidéos, avec un préréglage
  plumo://update                   recherche les mises à jour

Options :
  --snapshot FICHIER.png   dessine la fenêtre dans une image, puis s’arrête
  --size LxH               taille de l’image (1000x820 par défaut)
  --dark                   avec l’apparence sombre
  --shortcuts-json         écrit la liste des raccourcis en JSON
  --action NOM             une commande des menus de la fenêtre ouverte
  --version                affiche la version
  -h, --help               affiche cette aide

Pour convertir sans fenêtre : plumo-cli --help
</source>
        <translation>Usage: plumo [FILE… | LINK…]
Converts images, videos and sounds on your computer. The files given join the window’s list;
if Plumo is already open, they are handed to it.

  plumo://convert?file=…&amp;preset=…  files from Downloads, Documents, Desktop,
                                   Pictures or Videos, with a preset
  plumo://update                   checks for updates

Options:
  --snapshot FILE.png      draws the window into an image, then stops
  --size WxH               size of the image (1000x820 by default)
  --dark                   with the dark appearance
  --shortcuts-json         writes the list of shortcuts in JSON
  --action NAME            a menu command of the open window
  --version                shows the version
  -h, --help               shows this help

To convert without a window: plumo-cli --help
</translation>
    </message>
    <message>
        <source>Plumo n’a pas d’écran où ouvrir sa fenêtre (ni DISPLAY ni WAYLAND_DISPLAY) : lance-le depuis ta session de bureau, ou convertis avec plumo-cli.</source>
        <translation>Plumo has no screen to open its window on (neither DISPLAY nor WAYLAND_DISPLAY): start it from your desktop session, or convert with plumo-cli.</translation>
    </message>
    <message>
        <source>&amp;Aide</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Entrée</source>
        <translation>Enter</translation>
    </message>
    <message>
        <source>Infos de la photo de la ligne choisie</source>
        <translation>Photo info of the chosen row</translation>
    </message>
    <message>
        <source>Menu, Maj+F10</source>
        <translation>Menu, Shift+F10</translation>
    </message>
    <message>
        <source>Actions de la ligne choisie</source>
        <translation>Actions of the chosen row</translation>
    </message>
    <message>
        <source>Échap</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Fermer les infos de la photo ou le message</source>
        <translation>Close the photo info or the message</translation>
    </message>
    <message>
        <source>Changer d’écran dans la barre latérale</source>
        <translation>Change screen in the sidebar</translation>
    </message>
    <message>
        <source> (écran « %1 »)</source>
        <translation> (“%1” screen)</translation>
    </message>
    <message>
        <source>&amp;Quitter</source>
        <translation>&amp;Quit</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>Aucun fichier à convertir.</source>
        <translation>No file to convert.</translation>
    </message>
    <message>
        <source>Interrompu : ce fichier n’a pas été converti.</source>
        <translation>Interrupted: this file was not converted.</translation>
    </message>
    <message numerus="yes">
        <source>%n converti</source>
        <translation>
            <numerusform>%n converted</numerusform>
            <numerusform>%n converted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n convertis</source>
        <translation>
            <numerusform>%n converted</numerusform>
            <numerusform>%n converted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n passé</source>
        <translation>
            <numerusform>%n skipped</numerusform>
            <numerusform>%n skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n passés</source>
        <translation>
            <numerusform>%n skipped</numerusform>
            <numerusform>%n skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n en échec</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n arrêté</source>
        <translation>
            <numerusform>%n stopped</numerusform>
            <numerusform>%n stopped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n arrêtés</source>
        <translation>
            <numerusform>%n stopped</numerusform>
            <numerusform>%n stopped</numerusform>
        </translation>
    </message>
    <message>
        <source> (remplacé)</source>
        <translation> (replaced)</translation>
    </message>
    <message>
        <source> → passé : le nom est déjà pris</source>
        <translation> → skipped: the name is already taken</translation>
    </message>
    <message>
        <source>Le dossier de sortie « %1 » n’existe pas.</source>
        <translation>The output folder “%1” does not exist.</translation>
    </message>
    <message>
        <source>Interruption : les conversions en cours se terminent, les autres sont abandonnées (encore une fois pour les arrêter).</source>
        <translation>Interrupted: the conversions under way are finishing, the others are given up (once more to stop them).</translation>
    </message>
    <message>
        <source>Arrêt : les conversions en cours sont arrêtées.</source>
        <translation>Stopping: the conversions under way are stopped.</translation>
    </message>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Le nom de ce fichier n’est pas lisible (il n’est pas écrit en UTF-8) : renomme-le pour que Plumo puisse l’ouvrir.</source>
        <translation>This file’s name cannot be read (it is not written in UTF-8): rename it so that Plumo can open it.</translation>
    </message>
    <message>
        <source>valeurs : </source>
        <translation>values: </translation>
    </message>
    <message>
        <source>unité : </source>
        <translation>unit: </translation>
    </message>
    <message>
        <source>défaut : </source>
        <translation>default: </translation>
    </message>
    <message>
        <source>0 quand chaque fichier a été converti ou passé, 1 quand l’un a échoué (son message en français sur l’erreur standard), 2 pour une erreur d’utilisation, 128 plus le numéro du signal quand une interruption l’a arrêté (130 pour Ctrl-C)</source>
        <translation>0 when every file was converted or skipped, 1 when one failed (its message on standard error), 2 for a usage error, 128 plus the signal’s number when an interruption stopped it (130 for Ctrl-C)</translation>
    </message>
    <message>
        <source>Un premier Ctrl-C (ou SIGTERM, ou SIGHUP) laisse finir les conversions en cours et n’en commence plus ; un second les arrête sans laisser de fichier partiel.</source>
        <translation>A first Ctrl-C (or SIGTERM, or SIGHUP) lets the conversions under way finish and starts no more; a second one stops them without leaving a partial file.</translation>
    </message>
    <message>
        <source>commande</source>
        <translation>command</translation>
    </message>
    <message>
        <source>fichier</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Utilisation : plumo-cli COMMANDE [options] ...
Plumo convertit photos, vidéos et sons sur cette machine.

Commandes :
</source>
        <translation>Usage: plumo-cli COMMAND [options] ...
Plumo converts photos, videos and sounds on this machine.

Commands:
</translation>
    </message>
    <message>
        <source>
Options :
</source>
        <translation>
Options:
</translation>
    </message>
    <message>
        <source>
« plumo-cli COMMANDE --help » montre les options d’une commande.
</source>
        <translation>
“plumo-cli COMMAND --help” shows the options of a command.
</translation>
    </message>
    <message>
        <source>
Statut de sortie : </source>
        <translation>
Exit status: </translation>
    </message>
    <message>
        <source>Utilisation : plumo-cli %1
%2
</source>
        <translation>Usage: plumo-cli %1
%2
</translation>
    </message>
    <message>
        <source>
Actions :
</source>
        <translation>
Actions:
</translation>
    </message>
    <message>
        <source>
Les options s’appliquent dans cet ordre : les valeurs par défaut, le préréglage, puis chaque option dans l’ordre donné. « -- » termine les options (pour un fichier dont le nom commence par « - »).
</source>
        <translation>
Options apply in this order: the defaults, the preset, then each option in the order given. “--” ends the options (for a file whose name starts with “-”).
</translation>
    </message>
    <message>
        <source>Commandes</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>.SH NOM
plumo\-cli \- convertit photos, vidéos et sons, en ligne de commande
</source>
        <translation>.SH NAME
plumo\-cli \- converts photos, videos and sounds, on the command line
</translation>
    </message>
    <message>
        <source>.SH SYNOPSIS
</source>
        <translation>.SH SYNOPSIS
</translation>
    </message>
    <message>
        <source>.SH DESCRIPTION
La ligne de commande de Plumo : elle prévoit un nom de sortie à côté de chaque original ou dans un dossier choisi, ne remplace jamais un original, et convertit plusieurs fichiers à la fois. Elle n’écrit aucun historique ni réglage, sauf quand une commande le dit (presets import). Plusieurs plumo\-cli peuvent écrire dans le même dossier de sortie : aucun n’écrase le fichier d’un autre.
</source>
        <translation>.SH DESCRIPTION
Plumo’s command line: it plans an output name beside each original or in a chosen folder, never replaces an original, and converts several files at once. It writes no history and no settings, unless a command says so (presets import). Several plumo\-cli may write into the same output folder: none overwrites another’s file.
</translation>
    </message>
    <message>
        <source>.SH OPTIONS GÉNÉRALES
</source>
        <translation>.SH GENERAL OPTIONS
</translation>
    </message>
    <message>
        <source>.SH STATUT DE SORTIE
</source>
        <translation>.SH EXIT STATUS
</translation>
    </message>
    <message>
        <source>.SH ENVIRONNEMENT
.TP
.B TMPDIR
les dossiers de travail « plumo\-… » y sont faits.
.TP
.B XDG_DATA_HOME
le dossier de Plumo (préréglages de l’utilisateur).
.TP
.B XDG_CONFIG_HOME
les réglages.
</source>
        <translation>.SH ENVIRONMENT
.TP
.B TMPDIR
where the “plumo\-…” work folders are made.
.TP
.B XDG_DATA_HOME
Plumo’s folder (the user’s presets).
.TP
.B XDG_CONFIG_HOME
the settings.
</translation>
    </message>
    <message>
        <source>.SH EXEMPLES
.nf
plumo\-cli convert \-f avif \-q 60 \-o sortie/ *.jpg
plumo\-cli convert \-r \-\-only videos \-\-video\-format webm vacances/
find . \-name \(aq*.heic\(aq \-print0 | plumo\-cli convert \-0 \-\-files\-from \- \-\-json
.fi
</source>
        <translation>.SH EXAMPLES
.nf
plumo\-cli convert \-f avif \-q 60 \-o out/ *.jpg
plumo\-cli convert \-r \-\-only videos \-\-video\-format webm holidays/
find . \-name \(aq*.heic\(aq \-print0 | plumo\-cli convert \-0 \-\-files\-from \- \-\-json
.fi
</translation>
    </message>
    <message>
        <source>Utilisation : plumo-cli info </source>
        <translation>Usage: plumo-cli info </translation>
    </message>
    <message>
        <source>La liste « %1 » ne s’ouvre pas : %2</source>
        <translation>The list “%1” does not open: %2</translation>
    </message>
    <message>
        <source>%1 est un dossier : ajoute -r pour convertir ce qu’il contient.</source>
        <translation>%1 is a folder: add -r to convert what it holds.</translation>
    </message>
    <message>
        <source>Option inconnue : %1
« plumo-cli --help » montre l’utilisation.</source>
        <translation>Unknown option: %1
“plumo-cli --help” shows the usage.</translation>
    </message>
    <message>
        <source>libvips ne démarre pas.</source>
        <translation>libvips does not start.</translation>
    </message>
    <message>
        <source>Commande inconnue : %1
« plumo-cli --help » montre l’utilisation.</source>
        <translation>Unknown command: %1
“plumo-cli --help” shows the usage.</translation>
    </message>
    <message>
        <source>photos</source>
        <translation>photos</translation>
    </message>
    <message>
        <source>vidéos</source>
        <translation>videos</translation>
    </message>
    <message>
        <source>sons</source>
        <translation>sounds</translation>
    </message>
    <message>
        <source>aucune photo</source>
        <translation>no photos</translation>
    </message>
    <message>
        <source>aucune vidéo</source>
        <translation>no videos</translation>
    </message>
    <message>
        <source>aucun son</source>
        <translation>no sounds</translation>
    </message>
    <message>
        <source>%1 ne concernent que les %2 : %3 parmi ces fichiers.</source>
        <translation>%1 only apply to %2: %3 among these files.</translation>
    </message>
    <message>
        <source>%1 ne concerne que les %2 : %3 parmi ces fichiers.</source>
        <translation>%1 only applies to %2: %3 among these files.</translation>
    </message>
    <message>
        <source>--%1 %2 : %3 ; %4 est utilisé.</source>
        <translation>--%1 %2: %3; %4 is used.</translation>
    </message>
    <message>
        <source>la qualité va de 1 à 100</source>
        <translation>the quality goes from 1 to 100</translation>
    </message>
    <message>
        <source>un GIF va de 1 à 30 images par seconde</source>
        <translation>a GIF goes from 1 to 30 frames per second</translation>
    </message>
    <message>
        <source>--bitrate ne s’applique pas au format %1, qui n’a pas de débit à choisir.</source>
        <translation>--bitrate does not apply to the %1 format, which has no bit rate to choose.</translation>
    </message>
    <message>
        <source>le débit va de %1 à 320 kbit/s</source>
        <translation>the bit rate goes from %1 to 320 kbit/s</translation>
    </message>
    <message>
        <source>--codec %1 ne s’applique pas au format %2.</source>
        <translation>--codec %1 does not apply to the %2 format.</translation>
    </message>
    <message>
        <source>--codec %1 : le format %2 ne prend pas %3 ; %4 est utilisé.</source>
        <translation>--codec %1: the %2 format does not take %3; %4 is used.</translation>
    </message>
    <message>
        <source>montre cette aide et s’arrête</source>
        <translation>shows this help and stops</translation>
    </message>
    <message>
        <source>ID|NOM</source>
        <translation>ID|NAME</translation>
    </message>
    <message>
        <source>applique un préréglage : les intégrés d’abord, puis ceux de l’utilisateur ; les options suivantes le modifient</source>
        <translation>applies a preset: the built-in ones first, then the user’s; the options after it change it</translation>
    </message>
    <message>
        <source>format des photos</source>
        <translation>format of the photos</translation>
    </message>
    <message>
        <source>webp quand cwebp est installé, sinon jpeg</source>
        <translation>webp when cwebp is installed, otherwise jpeg</translation>
    </message>
    <message>
        <source>qualité des photos, de 1 à 100</source>
        <translation>quality of the photos, from 1 to 100</translation>
    </message>
    <message>
        <source>photos sans perte (WebP, AVIF, HEIC)</source>
        <translation>lossless photos (WebP, AVIF, HEIC)</translation>
    </message>
    <message>
        <source>garde ou retire les métadonnées des photos (EXIF, IPTC, XMP, GPS)</source>
        <translation>keeps or removes the photos’ metadata (EXIF, IPTC, XMP, GPS)</translation>
    </message>
    <message>
        <source>convertit toujours les couleurs des photos en sRGB</source>
        <translation>always converts the photos’ colors to sRGB</translation>
    </message>
    <message>
        <source>MODE:LxH</source>
        <translation>MODE:WxH</translation>
    </message>
    <message>
        <source>redimensionne les photos : fit, fill, cover ou exact, puis la largeur et la hauteur (l’une peut manquer : fit:1920x)</source>
        <translation>resizes the photos: fit, fill, cover or exact, then the width and the height (one may be left out: fit:1920x)</translation>
    </message>
    <message>
        <source>taille d’origine</source>
        <translation>original size</translation>
    </message>
    <message>
        <source>POURCENT</source>
        <translation>PERCENT</translation>
    </message>
    <message>
        <source>met les photos à ce pourcentage de leur taille</source>
        <translation>scales the photos to this percentage of their size</translation>
    </message>
    <message>
        <source>pour cent</source>
        <translation>percent</translation>
    </message>
    <message>
        <source>format des vidéos</source>
        <translation>format of the videos</translation>
    </message>
    <message>
        <source>codec des vidéos, selon le format (MP4 : h264, hevc ou av1 ; MOV : h264 ou hevc ; WebM : vp9)</source>
        <translation>codec of the videos, by format (MP4: h264, hevc or av1; MOV: h264 or hevc; WebM: vp9)</translation>
    </message>
    <message>
        <source>QUALITÉ</source>
        <translation>QUALITY</translation>
    </message>
    <message>
        <source>qualité des vidéos</source>
        <translation>quality of the videos</translation>
    </message>
    <message>
        <source>hauteur maximale des vidéos</source>
        <translation>largest height of the videos</translation>
    </message>
    <message>
        <source>celle d’origine</source>
        <translation>the original one</translation>
    </message>
    <message>
        <source>début de la partie gardée des vidéos</source>
        <translation>start of the part of the videos kept</translation>
    </message>
    <message>
        <source>le début</source>
        <translation>the start</translation>
    </message>
    <message>
        <source>secondes</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>fin de la partie gardée des vidéos</source>
        <translation>end of the part of the videos kept</translation>
    </message>
    <message>
        <source>la fin</source>
        <translation>the end</translation>
    </message>
    <message>
        <source>retire le son des vidéos</source>
        <translation>removes the sound of the videos</translation>
    </message>
    <message>
        <source>images par seconde d’un GIF, de 1 à 30</source>
        <translation>frames per second of a GIF, from 1 to 30</translation>
    </message>
    <message>
        <source>images par seconde</source>
        <translation>frames per second</translation>
    </message>
    <message>
        <source>largeur d’un GIF</source>
        <translation>width of a GIF</translation>
    </message>
    <message>
        <source>format des sons</source>
        <translation>format of the sounds</translation>
    </message>
    <message>
        <source>débit des sons AAC, Opus et MP3, de 32 à 320</source>
        <translation>bit rate of AAC, Opus and MP3 sounds, from 32 to 320</translation>
    </message>
    <message>
        <source>DOSSIER</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>écrit les fichiers convertis dans ce dossier</source>
        <translation>writes the converted files into this folder</translation>
    </message>
    <message>
        <source>à côté de chaque original</source>
        <translation>beside each original</translation>
    </message>
    <message>
        <source>CHOIX</source>
        <translation>CHOICE</translation>
    </message>
    <message>
        <source>que faire d’un nom de sortie déjà pris : garder les deux (nom numéroté), remplacer ou passer</source>
        <translation>what to do with an output name already taken: keep both (a numbered name), replace or skip</translation>
    </message>
    <message>
        <source>convertit les photos, vidéos et sons des dossiers donnés et de leurs sous-dossiers (fichiers cachés exclus) ; avec --output, garde leur arborescence</source>
        <translation>converts the photos, videos and sounds of the folders given and of their subfolders (hidden files left out); with --output, keeps their tree</translation>
    </message>
    <message>
        <source>FICHIER</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>lit les fichiers à convertir dans ce fichier, un chemin par ligne (« - » : l’entrée standard)</source>
        <translation>reads the files to convert from this file, one path a line (“-”: standard input)</translation>
    </message>
    <message>
        <source>dans --files-from, les chemins sont séparés par un octet nul</source>
        <translation>in --files-from, the paths are separated by a null byte</translation>
    </message>
    <message>
        <source>GENRE</source>
        <translation>KIND</translation>
    </message>
    <message>
        <source>ne convertit que les fichiers de ce genre (répétable)</source>
        <translation>converts only the files of this kind (repeatable)</translation>
    </message>
    <message>
        <source>tous</source>
        <translation>all</translation>
    </message>
    <message>
        <source>montre chaque fichier et la sortie prévue, sans rien convertir ni écrire</source>
        <translation>shows each file and its planned output, without converting or writing anything</translation>
    </message>
    <message>
        <source>donne à chaque fichier converti la date de modification de son original</source>
        <translation>gives each converted file the modification date of its original</translation>
    </message>
    <message>
        <source>nombre de conversions menées en même temps, de 1 à 64</source>
        <translation>number of conversions run at the same time, from 1 to 64</translation>
    </message>
    <message>
        <source>le nombre de processeurs pour des photos, 2 avec une vidéo ou un son</source>
        <translation>the number of processors for photos, 2 with a video or a sound</translation>
    </message>
    <message>
        <source>Valeur « %1 » non comprise pour --jobs : de %2 à %3.</source>
        <translation>Value “%1” not understood for --jobs: from %2 to %3.</translation>
    </message>
    <message>
        <source>la règle de la fenêtre : 4, 2 avec une vidéo, jamais plus que les processeurs</source>
        <translation>the window’s rule: 4, 2 with a video, never more than the processors</translation>
    </message>
    <message>
        <source>[options] FICHIER...</source>
        <translation>[options] FILE...</translation>
    </message>
    <message>
        <source>Convertit des photos, des vidéos et des sons en un lot, comme la fenêtre de Plumo.</source>
        <translation>Converts photos, videos and sounds in one batch, as Plumo’s window does.</translation>
    </message>
    <message>
        <source>[options] FICHIER</source>
        <translation>[options] FILE</translation>
    </message>
    <message>
        <source>Montre les informations d’une photo.</source>
        <translation>Shows the information of a photo.</translation>
    </message>
    <message>
        <source>les sections en JSON, avec des clés anglaises stables à côté des libellés français</source>
        <translation>the sections in JSON, with stable English keys beside the labels</translation>
    </message>
    <message>
        <source>ACTION ...</source>
        <translation>ACTION ...</translation>
    </message>
    <message>
        <source>Liste, montre, exporte et importe les préréglages.</source>
        <translation>Lists, shows, exports and imports the presets.</translation>
    </message>
    <message>
        <source>liste les préréglages : identifiant, nom, résumé</source>
        <translation>lists the presets: id, name, summary</translation>
    </message>
    <message>
        <source>show ID</source>
        <translation>show ID</translation>
    </message>
    <message>
        <source>montre un préréglage en JSON</source>
        <translation>shows a preset in JSON</translation>
    </message>
    <message>
        <source>export ID FICHIER</source>
        <translation>export ID FILE</translation>
    </message>
    <message>
        <source>écrit un préréglage dans un fichier .veypreset</source>
        <translation>writes a preset into a .veypreset file</translation>
    </message>
    <message>
        <source>import FICHIER...</source>
        <translation>import FILE...</translation>
    </message>
    <message>
        <source>ajoute les préréglages de ces fichiers</source>
        <translation>adds the presets of these files</translation>
    </message>
    <message>
        <source>Montre où sont cwebp et ffmpeg, ou « absent ».</source>
        <translation>Shows where cwebp and ffmpeg are, or “absent”.</translation>
    </message>
    <message>
        <source>[options] | ACTION ...</source>
        <translation>[options] | ACTION ...</translation>
    </message>
    <message>
        <source>Surveille les dossiers de la fenêtre et convertit chaque nouveau fichier dans son sous-dossier « Convertis », jusqu’à SIGINT ou SIGTERM.</source>
        <translation>Watches the window’s folders and converts each new file into its “Convertis” subfolder, until SIGINT or SIGTERM.</translation>
    </message>
    <message>
        <source>chaque résultat en objet JSON d’entrée d’historique, un par ligne</source>
        <translation>each result as a history-entry JSON object, one a line</translation>
    </message>
    <message>
        <source>avec « add » : le préréglage du dossier</source>
        <translation>with “add”: the folder’s preset</translation>
    </message>
    <message>
        <source>web-webp, ou web-jpeg sans cwebp</source>
        <translation>web-webp, or web-jpeg without cwebp</translation>
    </message>
    <message>
        <source>add DOSSIER</source>
        <translation>add FOLDER</translation>
    </message>
    <message>
        <source>surveille aussi ce dossier (watched.json)</source>
        <translation>watches this folder too (watched.json)</translation>
    </message>
    <message>
        <source>remove DOSSIER</source>
        <translation>remove FOLDER</translation>
    </message>
    <message>
        <source>ne surveille plus ce dossier</source>
        <translation>stops watching this folder</translation>
    </message>
    <message>
        <source>montre la version et s’arrête</source>
        <translation>shows the version and stops</translation>
    </message>
    <message>
        <source>L’option %1 attend une valeur.</source>
        <translation>The option %1 needs a value.</translation>
    </message>
    <message>
        <source>L’option %1 ne prend pas de valeur.</source>
        <translation>The option %1 takes no value.</translation>
    </message>
    <message>
        <source>Option inconnue : -%1</source>
        <translation>Unknown option: -%1</translation>
    </message>
    <message>
        <source>Aucun préréglage ne s’appelle « %1 » : « plumo-cli presets list » les montre tous.</source>
        <translation>No preset is called “%1”: “plumo-cli presets list” shows them all.</translation>
    </message>
    <message>
        <source>Utilisation : plumo-cli presets list | show ID | export ID FICHIER | import FICHIER...</source>
        <translation>Usage: plumo-cli presets list | show ID | export ID FILE | import FILE...</translation>
    </message>
    <message>
        <source>« %1 » ne se lit pas : ses préréglages ne sont pas montrés.</source>
        <translation>“%1” cannot be read: its presets are not shown.</translation>
    </message>
    <message>
        <source>Les préréglages n’ont pas pu être enregistrés. </source>
        <translation>The presets could not be saved. </translation>
    </message>
    <message>
        <source>L’ancien « %1 », illisible, a été mis de côté à côté du nouveau.</source>
        <translation>The old “%1”, unreadable, was set aside beside the new one.</translation>
    </message>
    <message>
        <source>  reste </source>
        <translation>  left </translation>
    </message>
    <message>
        <source>« tools » ne prend pas d’argument.</source>
        <translation>“tools” takes no argument.</translation>
    </message>
    <message>
        <source>erreur inconnue</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>Aucun dossier n’est surveillé : ajoutez-en un avec « plumo-cli watch add DOSSIER ».</source>
        <translation>No folder is watched: add one with “plumo-cli watch add FOLDER”.</translation>
    </message>
    <message>
        <source>Surveillance d’un dossier</source>
        <translation>Watching one folder</translation>
    </message>
    <message>
        <source>Surveillance de %1 dossiers</source>
        <translation>Watching %1 folders</translation>
    </message>
    <message>
        <source> ; Ctrl-C pour arrêter.</source>
        <translation>; Ctrl-C to stop.</translation>
    </message>
    <message>
        <source>Arrêt : les fichiers pris se terminent ; un second signal arrête les conversions en cours.</source>
        <translation>Stopping: the files taken are finishing; a second signal stops the conversions under way.</translation>
    </message>
    <message>
        <source>Arrêt immédiat : les conversions en cours sont abandonnées.</source>
        <translation>Stopping now: the conversions under way are given up.</translation>
    </message>
    <message>
        <source>--preset attend un préréglage.</source>
        <translation>--preset needs a preset.</translation>
    </message>
    <message>
        <source>Un seul dossier à la fois.</source>
        <translation>One folder at a time.</translation>
    </message>
    <message>
        <source>Quel dossier surveiller ?</source>
        <translation>Which folder to watch?</translation>
    </message>
    <message>
        <source>Le dossier « %1 » n’existe pas.</source>
        <translation>The folder “%1” does not exist.</translation>
    </message>
    <message>
        <source>Préréglage inconnu : %1 (« plumo-cli presets list » les montre).</source>
        <translation>Unknown preset: %1 (“plumo-cli presets list” shows them).</translation>
    </message>
    <message>
        <source>Le dossier « %1 » est déjà surveillé.</source>
        <translation>The folder “%1” is already watched.</translation>
    </message>
    <message>
        <source>Les dossiers surveillés n’ont pas pu être enregistrés. %1</source>
        <translation>The watched folders could not be saved. %1</translation>
    </message>
    <message>
        <source>L’ancienne liste, illisible, a été mise de côté : %1</source>
        <translation>The old list, unreadable, was set aside: %1</translation>
    </message>
    <message>
        <source>Surveillé : %1 (%2)</source>
        <translation>Watched: %1 (%2)</translation>
    </message>
    <message>
        <source>La liste des dossiers surveillés (%1) est illisible.</source>
        <translation>The list of watched folders (%1) cannot be read.</translation>
    </message>
    <message>
        <source>(préréglage introuvable)</source>
        <translation>(preset not found)</translation>
    </message>
    <message>
        <source>Quel dossier ne plus surveiller ?</source>
        <translation>Which folder to stop watching?</translation>
    </message>
    <message>
        <source>Le dossier « %1 » n’est pas surveillé.</source>
        <translation>The folder “%1” is not watched.</translation>
    </message>
    <message>
        <source>Plus surveillé : %1</source>
        <translation>No longer watched: %1</translation>
    </message>
    <message>
        <source>list ne prend rien.</source>
        <translation>list takes nothing.</translation>
    </message>
    <message>
        <source>%1 attend un nombre.</source>
        <translation>%1 needs a number.</translation>
    </message>
    <message numerus="yes">
        <source>%n déjà converti</source>
        <translation>
            <numerusform>%n already converted</numerusform>
            <numerusform>%n already converted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n déjà convertis</source>
        <translation>
            <numerusform>%n already converted</numerusform>
            <numerusform>%n already converted</numerusform>
        </translation>
    </message>
    <message>
        <source> : MODE:LxH, MODE étant fit, fill, cover ou exact, par exemple %1</source>
        <translation>: MODE:WxH, MODE being fit, fill, cover or exact, for example %1</translation>
    </message>
    <message>
        <source> : un nombre</source>
        <translation>: a number</translation>
    </message>
    <message>
        <source>--%1 et --%2 se contredisent : choisis l’un des deux.</source>
        <translation>--%1 and --%2 contradict each other: choose one of the two.</translation>
    </message>
    <message>
        <source>--trim-end (%1) doit venir après --trim-start (%2).</source>
        <translation>--trim-end (%1) must come after --trim-start (%2).</translation>
    </message>
    <message>
        <source>Valeur « %1 » non comprise pour %2</source>
        <translation>Value “%1” not understood for %2</translation>
    </message>
    <message>
        <source>.SH SORTIE JSON
Avec \-\-json, convert écrit une ligne par fichier, un objet aux clés suivantes. Avec \-\-dry\-run, seulement source_path, output_path, status (planned, skipped ou already-converted) et replaces (vrai, présent quand un fichier existant serait remplacé).
</source>
        <translation>.SH JSON OUTPUT
With \-\-json, convert writes one line a file, an object with the following keys. With \-\-dry\-run, only source_path, output_path, status (planned, skipped or already-converted) and replaces (true, present when an existing file would be replaced).
</translation>
    </message>
    <message>
        <source>Écrit par</source>
        <translation>Written by</translation>
    </message>
    <message>
        <source>Réglages</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>déjà converti en %1</source>
        <translation>already converted to %1</translation>
    </message>
    <message>
        <source>une ligne JSON par fichier sur la sortie standard : l’entrée d’historique, status, source_path, output_path, date_iso et date_unix</source>
        <translation>one JSON line a file on standard output: the history entry, status, source_path, output_path, date_iso and date_unix</translation>
    </message>
    <message>
        <source>les vidéos</source>
        <translation>videos</translation>
    </message>
    <message>
        <source>les sons</source>
        <translation>sounds</translation>
    </message>
    <message>
        <source>les photos</source>
        <translation>photos</translation>
    </message>
    <message>
        <source> : </source>
        <translation>: </translation>
    </message>
    <message>
        <source> ; pour %1, c’est %2 %3.</source>
        <translation>; for %1, it is %2 %3.</translation>
    </message>
    <message>
        <source>texte : l’identifiant de l’entrée (UUID) ; toujours</source>
        <translation>text: the entry’s identifier (UUID); always</translation>
    </message>
    <message>
        <source>nombre : le moment où le fichier a été pris, en secondes depuis le 1er janvier 2001 (UTC), avec fraction ; toujours</source>
        <translation>number: the moment the file was taken, in seconds since 1 January 2001 (UTC), with a fraction; always</translation>
    </message>
    <message>
        <source>texte : le même moment en ISO 8601, UTC, aux millisecondes ; toujours</source>
        <translation>text: the same moment in ISO 8601, UTC, to the millisecond; always</translation>
    </message>
    <message>
        <source>nombre : le même moment en secondes depuis le 1er janvier 1970 (UTC), aux millisecondes ; toujours</source>
        <translation>number: the same moment in seconds since 1 January 1970 (UTC), to the millisecond; always</translation>
    </message>
    <message>
        <source>texte : l’original, en URL file:// ; toujours</source>
        <translation>text: the original, as a file:// URL; always</translation>
    </message>
    <message>
        <source>texte : l’original, en chemin ; toujours</source>
        <translation>text: the original, as a path; always</translation>
    </message>
    <message>
        <source>texte : le fichier écrit, en URL file:// ; absent quand rien n’a été écrit</source>
        <translation>text: the file written, as a file:// URL; absent when nothing was written</translation>
    </message>
    <message>
        <source>texte ou null : le fichier écrit, en chemin, ou, pour already-converted, celui qu’une conversion précédente a fait ; null quand il n’y en a pas</source>
        <translation>text or null: the file written, as a path, or, for already-converted, the one an earlier conversion made; null when there is none</translation>
    </message>
    <message>
        <source>texte : le nom prévu, quand un autre l’a pris avant la fin (le fichier est allé au nom libre suivant, ou a été passé) ; absent sinon</source>
        <translation>text: the planned name, when another took it before the end (the file went to the next free name, or was skipped); absent otherwise</translation>
    </message>
    <message>
        <source>texte : ce qui a été écrit, comme la fenêtre le montre (« WebP », « MP4 · H.264 ») ; toujours</source>
        <translation>text: what was written, as the window shows it (“WebP”, “MP4 · H.264”); always</translation>
    </message>
    <message>
        <source>entier : la taille de l’original en octets ; toujours</source>
        <translation>integer: the size of the original in bytes; always</translation>
    </message>
    <message>
        <source>entier : la taille du fichier écrit en octets ; absent quand rien n’a été écrit</source>
        <translation>integer: the size of the file written in bytes; absent when nothing was written</translation>
    </message>
    <message>
        <source>texte : le message de l’échec, du passage ou de « déjà converti » ; absent après une conversion réussie</source>
        <translation>text: the message of the failure, the skip or “already converted”; absent after a successful conversion</translation>
    </message>
    <message>
        <source>texte : converted, skipped, failed, stopped ou already-converted ; toujours</source>
        <translation>text: converted, skipped, failed, stopped or already-converted; always</translation>
    </message>
    <message>
        <source>Option inconnue : --%1</source>
        <translation>Unknown option: --%1</translation>
    </message>
    <message>
        <source> ; voulais-tu dire %1 ?</source>
        <translation>; did you mean %1?</translation>
    </message>
    <message>
        <source>Option inconnue : %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>Argument inconnu : %1</source>
        <translation>Unknown argument: %1</translation>
    </message>
    <message>
        <source>liste les dossiers surveillés, leur préréglage, et qui les surveille</source>
        <translation>lists the watched folders, their preset, and who watches them</translation>
    </message>
    <message>
        <source>Aucun Plumo ne les surveille en ce moment : la fenêtre ou « plumo-cli watch » les surveillera dès son lancement.</source>
        <translation>No Plumo watches them right now: the window or “plumo-cli watch” will watch them as soon as it starts.</translation>
    </message>
    <message>
        <source>« plumo-cli watch »</source>
        <translation>“plumo-cli watch”</translation>
    </message>
    <message>
        <source>la fenêtre de Plumo</source>
        <translation>Plumo’s window</translation>
    </message>
    <message>
        <source>un autre Plumo</source>
        <translation>another Plumo</translation>
    </message>
    <message>
        <source>Surveillés par %1 (processus %2</source>
        <translation>Watched by %1 (process %2</translation>
    </message>
    <message>
        <source> sur la machine %1</source>
        <translation> on the machine %1</translation>
    </message>
    <message>
        <source>Le module des dossiers surveillés de Plumo (libplumo-cli-watch.so) est introuvable.</source>
        <translation>Plumo’s watched-folder module (libplumo-cli-watch.so) cannot be found.</translation>
    </message>
    <message>
        <source>Le module des images de Plumo (libplumo-cli-images.so) est introuvable.</source>
        <translation>Plumo’s images module (libplumo-cli-images.so) cannot be found.</translation>
    </message>
    <message>
        <source>le module des images de Plumo (libplumo-cli-images.so) est introuvable</source>
        <translation>Plumo’s images module (libplumo-cli-images.so) cannot be found</translation>
    </message>
</context>
<context>
    <name>Core</name>
    <message>
        <source>Le son n’a pas pu être lu. Code d’erreur : %1.</source>
        <translation>The sound could not be read. Error code: %1.</translation>
    </message>
    <message>
        <source>le fichier est endommagé ou illisible</source>
        <translation>the file is damaged or unreadable</translation>
    </message>
    <message>
        <source>le fichier s’arrête avant la fin attendue</source>
        <translation>the file ends before its expected end</translation>
    </message>
    <message>
        <source>ce format n’est pas pris en charge</source>
        <translation>this format is not supported</translation>
    </message>
    <message>
        <source>l’encodeur nécessaire est absent</source>
        <translation>the encoder it needs is missing</translation>
    </message>
    <message>
        <source>le fichier n’a aucune piste à convertir</source>
        <translation>the file has no track to convert</translation>
    </message>
    <message>
        <source>La vidéo n’a pas pu être lue. Code d’erreur : %1.</source>
        <translation>The video could not be read. Error code: %1.</translation>
    </message>
    <message>
        <source>ffmpeg a échoué</source>
        <translation>ffmpeg failed</translation>
    </message>
    <message>
        <source>L’historique enregistré (%1) est illisible : il sera gardé de côté à la prochaine conversion, et un nouvel historique commence.</source>
        <translation>The saved history (%1) cannot be read: it will be kept aside at the next conversion, and a new history begins.</translation>
    </message>
    <message>
        <source>Il n’y a plus assez de place sur le disque.</source>
        <translation>There is not enough space left on the disk.</translation>
    </message>
    <message>
        <source>Plumo n’a pas le droit d’écrire ou de lire à cet endroit.</source>
        <translation>Plumo is not allowed to write or read here.</translation>
    </message>
    <message>
        <source>Ce disque est en lecture seule.</source>
        <translation>This disk is read-only.</translation>
    </message>
    <message>
        <source>Le fichier ou le dossier n’existe pas.</source>
        <translation>The file or folder does not exist.</translation>
    </message>
    <message>
        <source>Le nom du fichier est trop long.</source>
        <translation>The file name is too long.</translation>
    </message>
    <message>
        <source>C’est un dossier, pas un fichier.</source>
        <translation>This is a folder, not a file.</translation>
    </message>
    <message>
        <source>Un élément du chemin n’est pas un dossier.</source>
        <translation>A part of the path is not a folder.</translation>
    </message>
    <message>
        <source>Le chemin tourne en rond entre des liens symboliques.</source>
        <translation>The path goes round in circles between symbolic links.</translation>
    </message>
    <message>
        <source>Un fichier de ce nom existe déjà.</source>
        <translation>A file of this name already exists.</translation>
    </message>
    <message>
        <source>Trop de fichiers sont ouverts en même temps.</source>
        <translation>Too many files are open at the same time.</translation>
    </message>
    <message>
        <source>Le disque n’a pas pu être lu ou écrit.</source>
        <translation>The disk could not be read or written.</translation>
    </message>
    <message>
        <source>Le fichier est trop gros pour ce disque.</source>
        <translation>The file is too large for this disk.</translation>
    </message>
    <message>
        <source>Il n’y a plus assez de mémoire.</source>
        <translation>There is not enough memory left.</translation>
    </message>
    <message>
        <source>Le fichier est occupé par un autre programme.</source>
        <translation>The file is in use by another program.</translation>
    </message>
    <message>
        <source>Ce programme ne peut pas être lancé sur cet ordinateur.</source>
        <translation>This program cannot run on this computer.</translation>
    </message>
    <message>
        <source>Le périphérique n’est pas disponible.</source>
        <translation>The device is not available.</translation>
    </message>
    <message>
        <source>Le fichier ne peut pas passer d’un disque à l’autre.</source>
        <translation>The file cannot move from one disk to another.</translation>
    </message>
    <message>
        <source>L’opération a été interrompue ; réessaie.</source>
        <translation>The operation was interrupted; try again.</translation>
    </message>
    <message>
        <source>Le système a refusé l’opération (erreur %1).</source>
        <translation>The system refused the operation (error %1).</translation>
    </message>
    <message>
        <source>Ce n’est pas un fichier ordinaire (tube, périphérique ou prise) : Plumo ne le lit pas.</source>
        <translation>This is not a regular file (pipe, device or socket): Plumo does not read it.</translation>
    </message>
    <message>
        <source>Cette image est trop grande (%1 mégapixels) : Plumo en décode au plus %2. Une taille de sortie plus petite peut suffire.</source>
        <translation>This image is too large (%1 megapixels): Plumo decodes at most %2. A smaller output size may do.</translation>
    </message>
    <message>
        <source>« %1 » existe déjà : rien n’a été remplacé.</source>
        <translation>“%1” already exists: nothing was replaced.</translation>
    </message>
    <message>
        <source>La conversion a échoué : %1</source>
        <translation>The conversion failed: %1</translation>
    </message>
    <message>
        <source>Ce fichier ne s’ouvre pas comme une image.</source>
        <translation>This file does not open as an image.</translation>
    </message>
    <message>
        <source>L’image n’a pas pu être écrite dans ce format.</source>
        <translation>The image could not be written in this format.</translation>
    </message>
    <message>
        <source>Ce fichier ne s’ouvre pas comme une vidéo ou un son.</source>
        <translation>This file does not open as a video or a sound.</translation>
    </message>
    <message>
        <source>Ce fichier n’est ni une image, ni une vidéo, ni un son.</source>
        <translation>This file is neither an image, nor a video, nor a sound.</translation>
    </message>
    <message>
        <source>seuls un objet ou un tableau s’écrivent</source>
        <translation>only an object or an array can be written</translation>
    </message>
    <message>
        <source> : un entier est attendu</source>
        <translation>: an integer is expected</translation>
    </message>
    <message>
        <source> : un nombre est attendu</source>
        <translation>: a number is expected</translation>
    </message>
    <message>
        <source> : un objet est attendu</source>
        <translation>: an object is expected</translation>
    </message>
    <message>
        <source>clé manquante</source>
        <translation>missing key</translation>
    </message>
    <message>
        <source>un texte est attendu</source>
        <translation>a text is expected</translation>
    </message>
    <message>
        <source>un booléen est attendu</source>
        <translation>a boolean is expected</translation>
    </message>
    <message>
        <source>un tableau est attendu</source>
        <translation>an array is expected</translation>
    </message>
    <message>
        <source>des textes sont attendus</source>
        <translation>texts are expected</translation>
    </message>
    <message>
        <source>Le dossier « %1 » ne peut pas être créé.</source>
        <translation>The folder “%1” cannot be created.</translation>
    </message>
    <message>
        <source> : identifiant mal formé</source>
        <translation>: malformed identifier</translation>
    </message>
    <message>
        <source>Pour enregistrer en WebP, Plumo a besoin d’un outil gratuit à installer une fois (dans le Terminal : « sudo apt install webp »), puis reviens dans Plumo. Les autres formats marchent sans.</source>
        <translation>To save as WebP, Plumo needs a free tool installed once (in the Terminal: “sudo apt install webp”), then come back to Plumo. The other formats work without it.</translation>
    </message>
    <message>
        <source>Pour WebM, AV1, Opus, MP3, MKV et AVI, Plumo a besoin d’un outil gratuit à installer une fois (dans le Terminal : « sudo apt install ffmpeg »), puis reviens dans Plumo. Le reste marche sans.</source>
        <translation>For WebM, AV1, Opus, MP3, MKV and AVI, Plumo needs a free tool installed once (in the Terminal: “sudo apt install ffmpeg”), then come back to Plumo. The rest works without it.</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>Passé : le nom était déjà pris.</source>
        <translation>Skipped: the name was already taken.</translation>
    </message>
    <message>
        <source>1 fichier n’a pas pu être converti : regarde l’historique.</source>
        <translation>1 file could not be converted: see the history.</translation>
    </message>
    <message>
        <source>%1 fichiers n’ont pas pu être convertis : regarde l’historique.</source>
        <translation>%1 files could not be converted: see the history.</translation>
    </message>
    <message>
        <source> : adresse de fichier mal formée</source>
        <translation>: malformed file address</translation>
    </message>
    <message>
        <source>entrée</source>
        <translation>entry</translation>
    </message>
    <message>
        <source>un tableau d’entrées est attendu</source>
        <translation>an array of entries is expected</translation>
    </message>
    <message>
        <source>L’ancien historique, illisible, n’a pas pu être mis de côté : rien n’a été enregistré.</source>
        <translation>The old history, unreadable, could not be set aside: nothing was saved.</translation>
    </message>
    <message>
        <source>La conversion a été arrêtée.</source>
        <translation>The conversion was stopped.</translation>
    </message>
    <message>
        <source>La conversion s’est arrêtée sur ce fichier : il est sans doute abîmé.</source>
        <translation>The conversion stopped on this file: it is probably damaged.</translation>
    </message>
    <message>
        <source>La conversion ne répondait plus sur ce fichier : elle a été arrêtée (il est sans doute abîmé).</source>
        <translation>The conversion stopped responding on this file: it was stopped (the file is probably damaged).</translation>
    </message>
    <message>
        <source>ni fichier ni erreur</source>
        <translation>neither a file nor an error</translation>
    </message>
    <message>
        <source>Tenir dedans</source>
        <translation>Fit inside</translation>
    </message>
    <message>
        <source>Remplir</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>Couvrir (recadré)</source>
        <translation>Cover (cropped)</translation>
    </message>
    <message>
        <source>Taille exacte</source>
        <translation>Exact size</translation>
    </message>
    <message>
        <source>Largeur</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Hauteur</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Couleurs</source>
        <translation>Colors</translation>
    </message>
    <message>
        <source>Profil</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Transparence</source>
        <translation>Transparency</translation>
    </message>
    <message>
        <source>oui</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>non</source>
        <translation>no</translation>
    </message>
    <message>
        <source>ce fichier ne contient que du son ; choisis un format de son pour le convertir</source>
        <translation>this file holds only sound; choose a sound format to convert it</translation>
    </message>
    <message>
        <source>le module vidéo et son de Plumo (libplumo-media.so) est introuvable</source>
        <translation>Plumo’s video and sound module (libplumo-media.so) cannot be found</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Vidéos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Sons</source>
        <translation>Sounds</translation>
    </message>
    <message>
        <source>Vignette</source>
        <translation>Poster</translation>
    </message>
    <message>
        <source>Haute</source>
        <translation>High</translation>
    </message>
    <message>
        <source>Moyenne</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Légère</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>la vidéo n’a pas d’image à cet instant</source>
        <translation>the video has no frame at this moment</translation>
    </message>
    <message>
        <source>la plage choisie ne contient aucune image</source>
        <translation>the range chosen holds no frame</translation>
    </message>
    <message>
        <source>ce type de préréglage n’est pas connu de Plumo</source>
        <translation>Plumo does not know this kind of preset</translation>
    </message>
    <message>
        <source>il vient d’une version plus récente de Plumo : mets Plumo à jour</source>
        <translation>it comes from a newer version of Plumo: update Plumo</translation>
    </message>
    <message>
        <source>Web (WebP 1920)</source>
        <translation>Web (WebP 1920)</translation>
    </message>
    <message>
        <source>Web (JPEG 1920)</source>
        <translation>Web (JPEG 1920)</translation>
    </message>
    <message>
        <source>AVIF léger</source>
        <translation>Light AVIF</translation>
    </message>
    <message>
        <source>Impression (TIFF)</source>
        <translation>Print (TIFF)</translation>
    </message>
    <message>
        <source>Vidéo web (MP4 1080p)</source>
        <translation>Web video (MP4 1080p)</translation>
    </message>
    <message>
        <source>Vidéo légère (HEVC 720p)</source>
        <translation>Light video (HEVC 720p)</translation>
    </message>
    <message>
        <source>GIF animé</source>
        <translation>Animated GIF</translation>
    </message>
    <message>
        <source>Son (AAC 192)</source>
        <translation>Sound (AAC 192)</translation>
    </message>
    <message>
        <source>Son sans perte (FLAC)</source>
        <translation>Lossless sound (FLAC)</translation>
    </message>
    <message>
        <source>préréglage</source>
        <translation>preset</translation>
    </message>
    <message>
        <source>Préréglage importé</source>
        <translation>Imported preset</translation>
    </message>
    <message>
        <source>fichier introuvable</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>ce n’est pas un fichier ordinaire</source>
        <translation>this is not a regular file</translation>
    </message>
    <message>
        <source>fichier trop gros pour un préréglage</source>
        <translation>file too large for a preset</translation>
    </message>
    <message>
        <source>fichier illisible</source>
        <translation>unreadable file</translation>
    </message>
    <message>
        <source>« %1 » ne s’ouvre pas : %2.</source>
        <translation>“%1” does not open: %2.</translation>
    </message>
    <message>
        <source>« %1 » n’est pas un préréglage lisible.</source>
        <translation>“%1” is not a readable preset.</translation>
    </message>
    <message>
        <source>Le préréglage n’a pas pu être enregistré.</source>
        <translation>The preset could not be saved.</translation>
    </message>
    <message>
        <source>Les préréglages n’ont pas pu être enregistrés.</source>
        <translation>The presets could not be saved.</translation>
    </message>
    <message>
        <source>« %1 » sort en WebP : en JPEG pour l’instant. %2</source>
        <translation>“%1” makes WebP: JPEG for now. %2</translation>
    </message>
    <message>
        <source>« %1 » : %2</source>
        <translation>“%1”: %2</translation>
    </message>
    <message>
        <source>« %1 » ne se lit pas et ne peut pas être mis de côté.</source>
        <translation>“%1” cannot be read and cannot be set aside.</translation>
    </message>
    <message>
        <source>sans perte</source>
        <translation>lossless</translation>
    </message>
    <message>
        <source>qualité %1</source>
        <translation>quality %1</translation>
    </message>
    <message>
        <source>infos gardées</source>
        <translation>info kept</translation>
    </message>
    <message>
        <source>infos effacées</source>
        <translation>info removed</translation>
    </message>
    <message>
        <source>%1 px, %2 images/s</source>
        <translation>%1 px, %2 fps</translation>
    </message>
    <message>
        <source>taille d’origine</source>
        <translation>original size</translation>
    </message>
    <message>
        <source>coupée</source>
        <translation>trimmed</translation>
    </message>
    <message>
        <source>sans le son</source>
        <translation>without sound</translation>
    </message>
    <message>
        <source>Les dossiers ne peuvent pas être surveillés : le système limite le nombre de surveillances ouvertes. Augmentez le réglage fs.inotify.max_user_instances (par exemple « sudo sysctl fs.inotify.max_user_instances=1024 »).</source>
        <translation>The folders cannot be watched: the system limits the number of open watches. Raise the setting fs.inotify.max_user_instances (for example “sudo sysctl fs.inotify.max_user_instances=1024”).</translation>
    </message>
    <message>
        <source>Les dossiers ne peuvent pas être surveillés : le système refuse d’ouvrir une surveillance.</source>
        <translation>The folders cannot be watched: the system refuses to open a watch.</translation>
    </message>
    <message>
        <source>La limite de surveillance du système est atteinte : certains dossiers ne sont pas surveillés. Augmentez le réglage fs.inotify.max_user_watches (par exemple « sudo sysctl fs.inotify.max_user_watches=524288 »).</source>
        <translation>The system’s watch limit is reached: some folders are not watched. Raise the setting fs.inotify.max_user_watches (for example “sudo sysctl fs.inotify.max_user_watches=524288”).</translation>
    </message>
    <message>
        <source>Le dossier surveillé « %1 » a disparu : il sera de nouveau surveillé dès qu’il existera.</source>
        <translation>The watched folder “%1” has disappeared: it will be watched again as soon as it exists.</translation>
    </message>
    <message>
        <source>Le dossier surveillé « %1 » est de nouveau là : il est surveillé.</source>
        <translation>The watched folder “%1” is back: it is watched.</translation>
    </message>
    <message>
        <source>Le dossier surveillé « %1 » est introuvable ou illisible : il n’est pas surveillé.</source>
        <translation>The watched folder “%1” cannot be found or read: it is not watched.</translation>
    </message>
    <message>
        <source>Plumo : le serveur de notifications « %1 » est refusé : seule une adresse https, ou http vers cette machine, peut recevoir le jeton. Aucune notification n’est envoyée.
</source>
        <translation>Plumo: the notification server “%1” is refused: only an https address, or http to this machine, may receive the token. No notification is sent.
</translation>
    </message>
    <message>
        <source>%1, dans « %2 » : %3</source>
        <translation>%1, in “%2”: %3</translation>
    </message>
    <message>
        <source>erreur inconnue</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>%1 → %2, dans « %3 › %4 »</source>
        <translation>%1 → %2, in “%3 › %4”</translation>
    </message>
    <message>
        <source>Conversion impossible</source>
        <translation>Conversion failed</translation>
    </message>
    <message>
        <source>Conversion terminée</source>
        <translation>Conversion finished</translation>
    </message>
    <message>
        <source>Les dossiers surveillés le sont déjà par un autre Plumo (la fenêtre ou « plumo-cli watch ») : ils ne sont pas surveillés ici.</source>
        <translation>The watched folders are already watched by another Plumo (the window or “plumo-cli watch”): they are not watched here.</translation>
    </message>
    <message>
        <source>Les dossiers surveillés n’ont pas pu être enregistrés.</source>
        <translation>The watched folders could not be saved.</translation>
    </message>
    <message>
        <source>un tableau de dossiers est attendu</source>
        <translation>an array of folders is expected</translation>
    </message>
    <message>
        <source>dossier</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>L’ancienne liste des dossiers surveillés, illisible, n’a pas pu être mise de côté : rien n’a été enregistré.</source>
        <translation>The old list of watched folders, unreadable, could not be set aside: nothing was saved.</translation>
    </message>
    <message>
        <source>La conversion a été arrêtée de l’extérieur (mémoire insuffisante ?)</source>
        <translation>The conversion was stopped from outside (not enough memory?)</translation>
    </message>
    <message>
        <source>Le résultat de la conversion a été refusé : ce n’était pas un simple fichier de son dossier de travail.</source>
        <translation>The conversion’s result was refused: it was not a plain file of its work folder.</translation>
    </message>
</context>
<context>
    <name>Model</name>
    <message>
        <source>Préréglage</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Ajouter</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Choisir</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Certains fichiers n’ont pas été pris : seuls ceux de Téléchargements, Documents, Bureau, Images et Vidéos peuvent être passés à Plumo.</source>
        <translation>Some files were not taken: only those of Downloads, Documents, Desktop, Pictures and Videos can be handed to Plumo.</translation>
    </message>
    <message>
        <source>Seuls les images, les vidéos et les sons sont pris.</source>
        <translation>Only images, videos and sounds are taken.</translation>
    </message>
    <message>
        <source>Échec</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Conversion arrêtée : 1 fichier n’a pas été converti, il attend le prochain lot.</source>
        <translation>Conversion stopped: 1 file was not converted, it waits for the next batch.</translation>
    </message>
    <message>
        <source>Conversion arrêtée : %1 fichiers n’ont pas été convertis, ils attendent le prochain lot.</source>
        <translation>Conversion stopped: %1 files were not converted, they wait for the next batch.</translation>
    </message>
    <message>
        <source>Surveiller</source>
        <translation>Watch</translation>
    </message>
    <message>
        <source>Convertir</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>Préréglages</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Historique</source>
        <translation>History</translation>
    </message>
</context>
<context>
    <name>VeyKit</name>
    <message>
        <source>, version </source>
        <translation>, version </translation>
    </message>
    <message>
        <source>Ouvre le site de Vey dans le navigateur</source>
        <translation>Opens Vey’s website in the browser</translation>
    </message>
    <message>
        <source>%1 a été installé par le paquet « %2 » : ses mises à jour viennent de là où tu as pris ce paquet.</source>
        <translation>%1 was installed by the package “%2”: its updates come from where you got this package.</translation>
    </message>
    <message>
        <source>%1 a été construit depuis ses sources et tourne depuis « %2 » : pour une version plus récente, reconstruis-le depuis des sources plus récentes.</source>
        <translation>%1 was built from its sources and runs from “%2”: for a newer version, build it again from newer sources.</translation>
    </message>
    <message>
        <source>le certificat du serveur n’est pas valable</source>
        <translation>the server’s certificate is not valid</translation>
    </message>
    <message>
        <source>le serveur ne répond pas</source>
        <translation>the server does not answer</translation>
    </message>
    <message>
        <source>le serveur a coupé la connexion</source>
        <translation>the server closed the connection</translation>
    </message>
    <message>
        <source>le serveur renvoie vers une adresse qui n’est pas en https</source>
        <translation>the server redirects to an address that is not https</translation>
    </message>
    <message>
        <source>le fichier demandé n’existe pas sur le serveur</source>
        <translation>the file asked for does not exist on the server</translation>
    </message>
    <message>
        <source>%1 %2 est prêt : il s’installera quand tu quitteras %1.</source>
        <translation>%1 %2 is ready: it will be installed when you quit %1.</translation>
    </message>
    <message>
        <source>La recherche de mises à jour est déjà en cours.</source>
        <translation>The check for updates is already under way.</translation>
    </message>
    <message>
        <source>Les mises à jour de %1 passent par le gestionnaire de paquets de ton système.</source>
        <translation>Updates of %1 come through your system’s package manager.</translation>
    </message>
    <message>
        <source>L’adresse des mises à jour doit commencer par https:// : la vérification a été refusée.</source>
        <translation>The updates’ address must start with https://: the check was refused.</translation>
    </message>
    <message>
        <source>La liste des mises à jour est illisible.</source>
        <translation>The list of updates cannot be read.</translation>
    </message>
    <message>
        <source>Impossible de vérifier les mises à jour : </source>
        <translation>Cannot check for updates: </translation>
    </message>
    <message>
        <source>La mise à jour proposée (%1) est plus ancienne que ta version de %2 (%3) : elle a été refusée.</source>
        <translation>The update offered (%1) is older than your version of %2 (%3): it was refused.</translation>
    </message>
    <message>
        <source>Tu as la dernière version de %1 (%2).</source>
        <translation>You have the latest version of %1 (%2).</translation>
    </message>
    <message>
        <source>%1 %2 est disponible (tu as la version %3). Le télécharger maintenant ?</source>
        <translation>%1 %2 is available (you have version %3). Download it now?</translation>
    </message>
    <message>
        <source>le disque est plein</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>ce dossier n’accepte pas d’écriture</source>
        <translation>this folder does not accept writing</translation>
    </message>
    <message>
        <source>Impossible d’enregistrer la mise à jour dans « %1 » : %2.</source>
        <translation>Cannot save the update in “%1”: %2.</translation>
    </message>
    <message>
        <source>La mise à jour téléchargée n’a pas la taille annoncée : elle a été refusée.</source>
        <translation>The downloaded update does not have the announced size: it was refused.</translation>
    </message>
    <message>
        <source>Le téléchargement de la mise à jour a échoué : </source>
        <translation>The update’s download failed: </translation>
    </message>
    <message>
        <source>La mise à jour est installée, mais « %1 » n’a pas pu être relancé.</source>
        <translation>The update is installed, but “%1” could not be restarted.</translation>
    </message>
    <message>
        <source>Mises à jour</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Télécharger</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Plus tard</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>La mise à jour n’est pas proposée par une adresse https : elle a été refusée.</source>
        <translation>The update is not offered by an https address: it was refused.</translation>
    </message>
    <message>
        <source>La mise à jour n’a pas pu être rendue exécutable.</source>
        <translation>The update could not be made executable.</translation>
    </message>
    <message>
        <source>La mise à jour n’a pas pu être enregistrée sur le disque.</source>
        <translation>The update could not be saved on the disk.</translation>
    </message>
    <message>
        <source>La signature de la mise à jour n’est pas valable : elle a été refusée.</source>
        <translation>The update’s signature is not valid: it was refused.</translation>
    </message>
    <message>
        <source>La mise à jour téléchargée est illisible : </source>
        <translation>The downloaded update cannot be read: </translation>
    </message>
    <message>
        <source>La mise à jour téléchargée ne correspond pas à son empreinte SHA-256 : elle a été refusée.</source>
        <translation>The downloaded update does not match its SHA-256 fingerprint: it was refused.</translation>
    </message>
    <message>
        <source>Quoi de neuf dans </source>
        <translation>What’s new in </translation>
    </message>
    <message>
        <source>Rien de nouveau à te montrer pour l’instant.</source>
        <translation>Nothing new to show you yet.</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Quoi de neuf</source>
        <translation>What’s New</translation>
    </message>
    <message>
        <source>La capture de la fenêtre est vide : rien n’a été écrit.</source>
        <translation>The window capture is empty: nothing was written.</translation>
    </message>
    <message>
        <source>« %1 » n’a pas pu être écrit : %2</source>
        <translation>“%1” could not be written: %2</translation>
    </message>
    <message>
        <source>La mise à jour n’a pas pu remplacer « %1 » : %2</source>
        <translation>The update could not replace “%1”: %2</translation>
    </message>
    <message>
        <source>Mise à jour installée automatiquement (%1, %2)</source>
        <translation>Update installed automatically (%1, %2)</translation>
    </message>
</context>
<context>
    <name>Views</name>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Débit</source>
        <translation>Bit rate</translation>
    </message>
    <message>
        <source>Sans perte : le son reste identique.</source>
        <translation>Lossless: the sound stays identical.</translation>
    </message>
    <message>
        <source>Garder les deux</source>
        <translation>Keep Both</translation>
    </message>
    <message>
        <source>Remplacer</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Passer ces fichiers</source>
        <translation>Skip These Files</translation>
    </message>
    <message>
        <source>Annuler</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>« Garder les deux » ajoute un numéro au nouveau nom. Les originaux ne sont jamais remplacés.</source>
        <translation>“Keep Both” adds a number to the new name. The originals are never replaced.</translation>
    </message>
    <message>
        <source>, MKV, WebM, AVI</source>
        <translation>, MKV, WebM, AVI</translation>
    </message>
    <message>
        <source>Ajouter des fichiers…</source>
        <translation>Add Files…</translation>
    </message>
    <message>
        <source>Ajouter un dossier…</source>
        <translation>Add a Folder…</translation>
    </message>
    <message>
        <source>Zone de dépôt des fichiers</source>
        <translation>File drop area</translation>
    </message>
    <message>
        <source>Dépose tes images, vidéos et sons ici</source>
        <translation>Drop your images, videos and sounds here</translation>
    </message>
    <message>
        <source>Comment l’installer</source>
        <translation>How to install it</translation>
    </message>
    <message>
        <source>Afficher dans le gestionnaire de fichiers</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>Effacer l’historique</source>
        <translation>Clear History</translation>
    </message>
    <message>
        <source>Rien pour l’instant : chaque conversion arrive ici.</source>
        <translation>Nothing yet: every conversion comes here.</translation>
    </message>
    <message>
        <source>Historique</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Écran de conversion</source>
        <translation>Conversion screen</translation>
    </message>
    <message>
        <source>Sans perte</source>
        <translation>Lossless</translation>
    </message>
    <message>
        <source>Redimensionner</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>Infos de la photo (EXIF, IPTC, XMP)</source>
        <translation>Photo info (EXIF, IPTC, XMP)</translation>
    </message>
    <message>
        <source>Qualité</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>Garder</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Effacer</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Effacer retire aussi la position GPS. Le profil de couleur reste.</source>
        <translation>Remove also takes out the GPS position. The color profile stays.</translation>
    </message>
    <message>
        <source>Cliquer pour masquer ce message</source>
        <translation>Click to hide this message</translation>
    </message>
    <message>
        <source>Infos de la photo</source>
        <translation>Photo Info</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;%1&quot;&gt;Comment l’installer&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;%1&quot;&gt;How to install it&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Tous</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Importer un .veypreset…</source>
        <translation>Import a .veypreset…</translation>
    </message>
    <message>
        <source>Préréglages</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Enregistrer les réglages actuels</source>
        <translation>Save the current settings</translation>
    </message>
    <message>
        <source>Nom du préréglage</source>
        <translation>Preset name</translation>
    </message>
    <message>
        <source>Les préréglages d’images d’vey convert s’importent aussi.</source>
        <translation>Image presets from vey convert import too.</translation>
    </message>
    <message>
        <source>Utiliser</source>
        <translation>Use</translation>
    </message>
    <message>
        <source>Exporter…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Supprimer</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Supprimer </source>
        <translation>Delete </translation>
    </message>
    <message>
        <source>, en attente</source>
        <translation>, waiting</translation>
    </message>
    <message>
        <source>, en cours</source>
        <translation>, converting</translation>
    </message>
    <message>
        <source>, en attente d’une place</source>
        <translation>, waiting for a slot</translation>
    </message>
    <message>
        <source>, échec : </source>
        <translation>, failed: </translation>
    </message>
    <message>
        <source>, converti en </source>
        <translation>, converted to </translation>
    </message>
    <message>
        <source>Fichiers</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>Arrêter</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Vider la liste</source>
        <translation>Clear the List</translation>
    </message>
    <message>
        <source>Convertir</source>
        <translation>Convert</translation>
    </message>
    <message>
        <source>Progression</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Arrêter la conversion en cours</source>
        <translation>Stop the conversion under way</translation>
    </message>
    <message>
        <source>Convertir (Ctrl+↩)</source>
        <translation>Convert (Ctrl+↩)</translation>
    </message>
    <message>
        <source>Fichiers (%1)</source>
        <translation>Files (%1)</translation>
    </message>
    <message>
        <source>En attente d’une place : les autres fichiers passent d’abord.</source>
        <translation>Waiting for a slot: the other files go first.</translation>
    </message>
    <message>
        <source>Mode de redimensionnement</source>
        <translation>Resize mode</translation>
    </message>
    <message>
        <source>Largeur</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Hauteur</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Tenir dedans : jamais agrandie. Couvrir : remplit puis recadre au centre. Taille exacte : étirée.</source>
        <translation>Fit inside: never enlarged. Cover: fills, then crops at the center. Exact size: stretched.</translation>
    </message>
    <message>
        <source>Écrans</source>
        <translation>Screens</translation>
    </message>
    <message>
        <source>Réglages de conversion</source>
        <translation>Conversion settings</translation>
    </message>
    <message>
        <source>Préréglage</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Pour les</source>
        <translation>For</translation>
    </message>
    <message>
        <source>Choisir un dossier…</source>
        <translation>Choose a Folder…</translation>
    </message>
    <message>
        <source>À côté de l’original</source>
        <translation>Beside the original</translation>
    </message>
    <message>
        <source>Enregistrer :</source>
        <translation>Save:</translation>
    </message>
    <message>
        <source>Aucun</source>
        <translation>None</translation>
    </message>
    <message>
        <source>dans « </source>
        <translation>in “</translation>
    </message>
    <message>
        <source> »</source>
        <translation>”</translation>
    </message>
    <message>
        <source>à côté de l’original</source>
        <translation>beside the original</translation>
    </message>
    <message>
        <source>Enregistrer : </source>
        <translation>Save: </translation>
    </message>
    <message>
        <source>Dans un dossier…</source>
        <translation>In a Folder…</translation>
    </message>
    <message>
        <source>Dans « </source>
        <translation>In “</translation>
    </message>
    <message>
        <source>Les fichiers convertis</source>
        <translation>Converted files</translation>
    </message>
    <message>
        <source>Garder les dates des originaux</source>
        <translation>Keep the originals’ dates</translation>
    </message>
    <message>
        <source>Où enregistrer</source>
        <translation>Where to save</translation>
    </message>
    <message>
        <source>Un fichier qui existe déjà n’est jamais remplacé sans te demander.</source>
        <translation>A file that already exists is never replaced without asking you.</translation>
    </message>
    <message>
        <source>Dossiers surveillés</source>
        <translation>Watched folders</translation>
    </message>
    <message>
        <source>Chaque nouveau fichier du bon type est converti avec le préréglage, dans un sous-dossier « Convertis ». Rien n’est jamais remplacé.</source>
        <translation>Each new file of the right kind is converted with the preset, into a “Convertis” subfolder. Nothing is ever replaced.</translation>
    </message>
    <message>
        <source>Outils</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>WebM, AV1, Opus, MP3, MKV, AVI</source>
        <translation>WebM, AV1, Opus, MP3, MKV, AVI</translation>
    </message>
    <message>
        <source>Préréglage de </source>
        <translation>Preset for </translation>
    </message>
    <message>
        <source>Ne plus surveiller</source>
        <translation>Stop Watching</translation>
    </message>
    <message>
        <source>Ne plus surveiller </source>
        <translation>Stop watching </translation>
    </message>
    <message>
        <source>prêt</source>
        <translation>ready</translation>
    </message>
    <message>
        <source>à installer</source>
        <translation>to install</translation>
    </message>
    <message>
        <source>prêts</source>
        <translation>ready</translation>
    </message>
    <message>
        <source>WebP : </source>
        <translation>WebP: </translation>
    </message>
    <message>
        <source>WebM, AV1, Opus, MP3, MKV, AVI : </source>
        <translation>WebM, AV1, Opus, MP3, MKV, AVI: </translation>
    </message>
    <message>
        <source>Codec</source>
        <translation>Codec</translation>
    </message>
    <message>
        <source>Taille</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Largeur </source>
        <translation>Width </translation>
    </message>
    <message>
        <source>Largeur du GIF</source>
        <translation>GIF width</translation>
    </message>
    <message>
        <source>Images par seconde</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <source>début</source>
        <translation>start</translation>
    </message>
    <message>
        <source>à</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Garder le son</source>
        <translation>Keep the sound</translation>
    </message>
    <message>
        <source>HEVC : deux fois plus léger à qualité égale, lu partout sur Apple. H.264 : lu partout.</source>
        <translation>HEVC: half the size at the same quality, plays everywhere on Apple. H.264: plays everywhere.</translation>
    </message>
    <message>
        <source>D’origine</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Jamais agrandie.</source>
        <translation>Never enlarged.</translation>
    </message>
    <message>
        <source>Image à</source>
        <translation>Frame at</translation>
    </message>
    <message>
        <source>Couper de</source>
        <translation>Trim from</translation>
    </message>
    <message>
        <source>Vide : une seconde après le début.</source>
        <translation>Empty: one second after the start.</translation>
    </message>
    <message>
        <source>Vide : toute la vidéo.</source>
        <translation>Empty: the whole video.</translation>
    </message>
    <message>
        <source>fin</source>
        <translation>end</translation>
    </message>
    <message>
        <source>secondes</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>Vidéos : MP4, MOV, M4V</source>
        <translation>Videos: MP4, MOV, M4V</translation>
    </message>
    <message>
        <source>Images : JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF</source>
        <translation>Images: JPEG, PNG, TIFF, GIF, WebP, HEIC, AVIF</translation>
    </message>
    <message>
        <source>Sons : M4A, WAV, AIFF, FLAC, MP3</source>
        <translation>Sounds: M4A, WAV, AIFF, FLAC, MP3</translation>
    </message>
    <message>
        <source>« %1 » existe déjà</source>
        <translation>“%1” already exists</translation>
    </message>
    <message>
        <source>%1 fichiers existent déjà</source>
        <translation>%1 files already exist</translation>
    </message>
</context>
</TS>
