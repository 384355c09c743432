<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr_FR">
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
</context>
</TS>
