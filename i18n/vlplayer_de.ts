<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>velmora</name>
    <message>
        <source>TEXT_ANTWORT_MERKEN</source>
        <translation>Antwort merken</translation>
    </message>
    <message>
        <source>TEXT_BROWSER_OEFFNEN</source>
        <translation>Infobereich öffnen</translation>
    </message>
    <message>
        <source>TEXT_BROWSER_SCHLIESSEN</source>
        <translation>Infobereich schließen</translation>
    </message>
    <message>
        <source>TEXT_BROWSER_SEITE_FEHLT</source>
        <translation>Der Infobereich kann gerade nicht geladen werden.</translation>
    </message>
    <message>
        <source>TEXT_BTN_BACK</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>TEXT_BTN_FORWARD</source>
        <translation>Vor</translation>
    </message>
    <message>
        <source>TEXT_BTN_MUTE</source>
        <translation>Ton aus/an</translation>
    </message>
    <message>
        <source>TEXT_BTN_PAUSE</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>TEXT_BTN_PLAY</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>TEXT_BTN_RECORD</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_BTN_STOP</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>TEXT_BUBBLE_HELP_PODURL</source>
        <translation>Geben Sie hier die Adresse des Podcast-Feeds ein (beginnt mit http:// oder https://). Sie finden sie meist auf der Internetseite des Podcasts.</translation>
    </message>
    <message>
        <source>TEXT_BUBBLE_HELP_STREAMURL</source>
        <translation>Geben Sie hier die Adresse des Audio-Streams oder der Wiedergabeliste ein (beginnt mit http:// oder https://), zum Beispiel eine Adresse mit der Endung .m3u oder .pls.</translation>
    </message>
    <message>
        <source>TEXT_BUBBLE_HELP_TIMER_FORMAT</source>
        <translation>MP3 spart Platz: Die Aufnahme wird so gespeichert, wie der Sender sie ausstrahlt. WAV speichert den Ton unkomprimiert und braucht deutlich mehr Speicherplatz. Mit der Qualität legen Sie Bitrate und Abtastrate fest; VBR steht für eine variable Bitrate.</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_FUELLSTAND</source>
        <translation>Belegung Ihres Cloud-Speichers</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_LOGIN_DATA</source>
        <translation>Bitte geben Sie Ihre Zugangsdaten ein:</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_NOT_CONNECTED</source>
        <translation>Nicht mit der Cloud verbunden</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_OVERSIZE</source>
        <translation>Überschritten:</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_PLANNED</source>
        <translation>Geplant:</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_RECORDED</source>
        <translation>Aufgenommen:</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LABEL_TOTAL_SIZE</source>
        <translation>Gesamt:</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_LIMIT_REACHED</source>
        <translation>Ihr Cloud-Speicher reicht für die geplanten Aufnahmen nicht aus. Löschen Sie ältere Aufnahmen in ##player## oder &lt;a href=&quot;http://service.velmora.invalid/cloud/speicher&quot;&gt;erweitern Sie Ihren Speicher&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_REFRESH</source>
        <translation>Cloud-Liste aktualisieren</translation>
    </message>
    <message>
        <source>TEXT_CLOUD_STATUS</source>
        <translation>Cloud-Speicher</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_AIRKEEP_ACCOUNT_LINK</source>
        <translation>&lt;a href=&quot;http://service.velmora.invalid/cloud/konto&quot;&gt;Noch kein Konto? Jetzt für ##player## anmelden&lt;/a&gt;</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_AIRKEEP_PW_VERGESSEN_LINK</source>
        <translation>&lt;a href=&quot;http://service.velmora.invalid/cloud/passwort&quot;&gt;Passwort vergessen?&lt;/a&gt;</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_AIRKEEP_WAS_IST_CLOUD_LINK</source>
        <translation>&lt;a href=&quot;http://service.velmora.invalid/cloud/info&quot;&gt;Was kann die Cloud von ##player##?&lt;/a&gt;</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_BUGS</source>
        <translation>Einen Fehler melden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_GENERAL</source>
        <translation>Allgemeine Fragen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_PODSUGG</source>
        <translation>Einen Podcast vorschlagen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_STATIONS</source>
        <translation>Kontakt für Radiosender</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_STATIONSUGG</source>
        <translation>Einen Sender vorschlagen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_CONTACT_TITEL</source>
        <translation>Kontakt und Hilfe</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_MANUELL_TITEL</source>
        <translation>Eigene Einstellung</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_CLASSIC</source>
        <translation>Klassik</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_CLUB</source>
        <translation>Club</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_CONCERT</source>
        <translation>Konzert</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_DANCE</source>
        <translation>Dance</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_PARTY</source>
        <translation>Party</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_POP</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_REGGAE</source>
        <translation>Reggae</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_ROCK</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_SOFT</source>
        <translation>Sanft</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_STD</source>
        <translation>Neutral</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_TECHNO</source>
        <translation>Techno</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_TITEL</source>
        <translation>Voreinstellungen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_EQUALIZER_PRESET_XTRABASS</source>
        <translation>Mehr Bass</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_ADRESS</source>
        <translation>Musterfirma für Radiosoftware (fiktiv)
Beispielweg 1, 12345 Musterstadt
E-Mail: kontakt@beispiel.invalid</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_COPYRIGHT</source>
        <translation>Freie Software unter der GNU GPL, Version 3 oder später. Alle Namen im Impressum sind erfunden.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_PLAYERINFO</source>
        <translation>%1– Version %2, Oberfläche „%3“ Version %4</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS</source>
        <translation>Wir danken</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS_DESIGN</source>
        <translation>Gestaltung: Lena Probe</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS_DEV</source>
        <translation>Entwicklung: Erika Beispiel, Max Mustermann</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_IMPRINT_THANKS_TESTER</source>
        <translation>Test: allen freiwilligen Testerinnen und Testern</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_EQUALIZER</source>
        <translation>Klang</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_KONTAKT</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_KONTAKT_IMPRINT</source>
        <translation>Impressum</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_CLOUD</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_GENERAL</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_INTERNET</source>
        <translation>Internet</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_PODCAST</source>
        <translation>Podcasts</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_RECORD</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_NAVI_SETTINGS_STATION</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_CLOUD_HELP</source>
        <translation>Mit der Cloud nimmt der Dienst Sendungen für Sie auf, auch wenn ##player## nicht läuft. Die fertigen Aufnahmen können Sie später herunterladen.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_CLOUD_LOGIN</source>
        <translation>Name oder E-Mail</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_CLOUD_USE</source>
        <translation>Cloud für Aufnahmen verwenden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART</source>
        <translation>Beim Anmelden automatisch starten</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART_HELP</source>
        <translation>Ist dieses Feld angekreuzt, startet ##player## jedes Mal, wenn Sie sich am Computer anmelden.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_UPDATES</source>
        <translation>Über neue Versionen informieren</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP</source>
        <translation>Ist dieses Feld angekreuzt, meldet ##player## beim Start, wenn eine neue Version bereitsteht.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH</source>
        <translation>Proxy verlangt eine Anmeldung</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_HELP</source>
        <translation>Kreuzen Sie dieses Feld an, wenn Ihr Proxy-Server Benutzername und Passwort verlangt. ##player## meldet sich dann mit diesen Daten an.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_LOGIN</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_AUTH_PW</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_CLOUD_PW</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY</source>
        <translation>Proxy-Server verwenden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY_ADDRESS</source>
        <translation>Proxy-Adresse</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY_HELP</source>
        <translation>Nur nötig, wenn Ihr Netz den Zugang ins Internet über einen Proxy-Server führt. ##player## schickt dann alle Anfragen über diesen Server.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_INTERNET_PROXY_PORT</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_ALL</source>
        <translation>Alle Folgen automatisch herunterladen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_CURRENT</source>
        <translation>Nur die neueste Folge automatisch herunterladen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_NONE</source>
        <translation>Keine Folgen automatisch herunterladen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_TITEL</source>
        <translation>Neue Folgen abonnierter Podcasts</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_FOLDER_NOT_WRITABLE</source>
        <translation>In diesem Ordner kann nicht gespeichert werden. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PODCAST_FOLDER</source>
        <translation>Ordner für Podcast-Folgen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_PW_NOT_SAVED</source>
        <translation>Das Passwort konnte nicht dauerhaft gespeichert werden; es gilt nur bis zum Beenden des Programms.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_CUT</source>
        <translation>Aufnahmen teilen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE</source>
        <translation>Speicherplatz für Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB</source>
        <translation>höchstens %1 GB</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_HELP</source>
        <translation>Wird die Grenze überschritten, werden die ältesten ungeschützten Aufnahmen gelöscht. Geschützte Aufnahmen bleiben immer erhalten.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_NOLIMIT</source>
        <translation>ohne Begrenzung</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_FOLDER</source>
        <translation>Ordner für Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_FORMAT</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_IN_CLOUD</source>
        <translation>Aufnahmen in der Cloud planen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_RECORD_OVERTIME</source>
        <translation>Vor- und Nachlauf</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_BUFFER</source>
        <translation>Großen Puffer verwenden</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP</source>
        <translation>Ein größerer Puffer überbrückt Aussetzer bei langsamen Verbindungen. ##player## braucht dann etwas länger, bis der Ton beginnt.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM</source>
        <translation>Streams bevorzugt über HTTP abspielen</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM_HELP</source>
        <translation>Hilft, wenn Ihr Netz andere Stream-Arten sperrt. ##player## wählt dann, wo möglich, die HTTP-Adresse eines Senders.</translation>
    </message>
    <message>
        <source>TEXT_CONFIG_SETTINGS_STATION_PLAYLASTSTATION</source>
        <translation>Beim Start den zuletzt gehörten Sender spielen</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_FOLGE</source>
        <translation>Teil %1 von %2</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_LIEST</source>
        <translation>Es liest:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_MIT</source>
        <translation>Mit:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_PRODUKTION</source>
        <translation>Produktion:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_CONTENT_VON</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PFEIL_DOWN</source>
        <translation>Nächster Eintrag</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PFEIL_UP</source>
        <translation>Vorheriger Eintrag</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_AUTHOR</source>
        <translation>Von: %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_DATUM</source>
        <translation>Neueste Folge: %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_FOLGE_DATUM</source>
        <translation>Folge vom %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_PODCASTS_LANGUAGE</source>
        <translation>Sprache: %1</translation>
    </message>
    <message>
        <source>TEXT_DETAILS_TIMER_SETTINGS_CUT_PARAMS1</source>
        <translation>ungeteilt</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_DET</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_DET_ACCESSIBLE</source>
        <translation>Detailansicht zeigen</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_LIST</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_LIST_ACCESSIBLE</source>
        <translation>Listenansicht zeigen</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_OPTIONS_ACCESSIBLE</source>
        <translation>Optionen zeigen</translation>
    </message>
    <message>
        <source>TEXT_EXTRA_TRENNER</source>
        <translation>|</translation>
    </message>
    <message>
        <source>TEXT_FILTER_ADDOWN</source>
        <translation>Eigene Sender</translation>
    </message>
    <message>
        <source>TEXT_FILTER_ALL</source>
        <translation>alle</translation>
    </message>
    <message>
        <source>TEXT_FILTER_AUSWAHL</source>
        <translation>Filterauswahl</translation>
    </message>
    <message>
        <source>TEXT_FILTER_BROADCAST_ALL</source>
        <translation>Alle Sendungen</translation>
    </message>
    <message>
        <source>TEXT_FILTER_BROADCAST_STATIONS</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TEXT_FILTER_COUNTRY</source>
        <translation>Land</translation>
    </message>
    <message>
        <source>TEXT_FILTER_DAY</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>TEXT_FILTER_DAY_TODAY</source>
        <translation>Heute</translation>
    </message>
    <message>
        <source>TEXT_FILTER_DAY_TOMORROW</source>
        <translation>Morgen</translation>
    </message>
    <message>
        <source>TEXT_FILTER_GENRE</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>TEXT_FILTER_LANGUAGE</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>TEXT_FILTER_PODOWN</source>
        <translation>Eigene Podcasts</translation>
    </message>
    <message>
        <source>TEXT_FILTER_RECORD_ALL</source>
        <translation>Alle Aufnahmen</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_BROADCAST</source>
        <translation>%1 Sendungen</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_PODCAST</source>
        <translation>%1 Podcasts</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_RECORD</source>
        <translation>%1 Aufnahmen</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULTS_STATION</source>
        <translation>%1 Sender</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULT_BROADCAST</source>
        <translation>%1 Sendung</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULT_PODCAST</source>
        <translation>%1 Podcast</translation>
    </message>
    <message>
        <source>%1 TEXT_FILTER_RESULT_RECORD</source>
        <translation>%1 Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_FILTER_SENDUNGEN_WISHLIST_ALL</source>
        <translation>Alle Wunschlisten</translation>
    </message>
    <message>
        <source>TEXT_FILTER_STATIONALL</source>
        <translation>Alle Sender</translation>
    </message>
    <message>
        <source>TEXT_FILTER_STICHWORT</source>
        <translation>Suchbegriff</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TOPALL</source>
        <translation>Alle Genres</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TOPALL_POD</source>
        <translation>Alle Genres</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TOPDATE %1</source>
        <translation>Stand: %1</translation>
    </message>
    <message>
        <source>TEXT_FILTER_TYPE</source>
        <translation>Senderart</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_FAV</source>
        <translation>Hier sammeln Sie Ihre Lieblingssender. Fahren Sie in einer Senderliste mit der Maus über einen Sender und wählen Sie „Zu Favoriten“ – schon steht er in dieser Liste.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_PODCASTS</source>
        <translation>Mit ##player## hören Sie Podcasts direkt am Computer. Suchen Sie einen Podcast, abonnieren Sie ihn, und neue Folgen erscheinen hier von selbst.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_RECORD_ALL</source>
        <translation>Hier finden Sie alle Aufnahmen, die ##player## für Sie gemacht hat. Planen Sie eine Sendung im Programm oder nehmen Sie den laufenden Sender mit der Aufnahmetaste auf.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_RECORD_NEW</source>
        <translation>Hier erscheinen Aufnahmen, die Sie noch nicht angehört haben.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_RECORD_TIMER</source>
        <translation>Hier stehen alle geplanten Aufnahmen. Wählen Sie im Programm eine Sendung und dann „Aufnehmen“, um eine Aufnahme zu planen.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_SENDUNGEN_MY</source>
        <translation>Hier stehen die Sendungen, die Sie sich vorgemerkt haben. Wählen Sie bei einer Sendung „Aufnehmen“ oder legen Sie sie in einer Kategorie ab.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_SENDUNGEN_NOW</source>
        <translation>Hier sehen Sie, was gerade im Radio läuft. Wählen Sie im Filter ein Genre, um die Liste einzugrenzen.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_SENDUNGEN_WISHLIST</source>
        <translation>Mit einer Wunschliste finden Sie Sendungen zu Ihren Suchbegriffen im Programm. Legen Sie oben eine neue Wunschliste an.</translation>
    </message>
    <message>
        <source>TEXT_FIRSTSTEPS_TITEL</source>
        <translation>Erste Schritte</translation>
    </message>
    <message>
        <source>TEXT_GENRE_ALL</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>TEXT_GENRE_UNBEKANNT</source>
        <translation>Genre unbekannt</translation>
    </message>
    <message>
        <source>TEXT_HILFE</source>
        <translation> Hilfe</translation>
    </message>
    <message>
        <source>TEXT_KBIT</source>
        <translation>kbit/s</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_CLOUD</source>
        <translation>Hier ist noch nichts. Planen Sie eine Sendung in der Cloud, dann nimmt der Dienst sie auch auf, wenn ##player## geschlossen ist. &lt;a href=&quot;http://service.velmora.invalid/cloud/info&quot;&gt;Mehr zur Cloud&lt;/a&gt;</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_DEFAULT</source>
        <translation>Diese Liste ist leer.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_RECORD_NEW</source>
        <translation>Sie haben alle Aufnahmen angehört.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_RECORD_OVERLAP</source>
        <translation>Es sind keine Aufnahmen geplant.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_SENDUNGEN_MY</source>
        <translation>Sie haben keine Sendungen vorgemerkt.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_SENDUNGEN_NOW</source>
        <translation>Zu Ihrer Auswahl läuft gerade keine Sendung.</translation>
    </message>
    <message>
        <source>TEXT_LISTEMPTY_SENDUNGEN_WISHLIST</source>
        <translation>Zu dieser Wunschliste wurde keine Sendung gefunden.</translation>
    </message>
    <message>
        <source>TEXT_MAIN_BROWSE</source>
        <translation>Auswahl ein-/ausblenden</translation>
    </message>
    <message>
        <source>TEXT_MAIN_CLOSE</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TEXT_MAIN_HELP</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>TEXT_MAIN_MINIMIZE</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>TEXT_MAIN_PARTNER_SITE</source>
        <translation>Webseite des Partnersenders öffnen</translation>
    </message>
    <message>
        <source>TEXT_MAIN_SERVICE_SITE</source>
        <translation>Webseite des Radiodienstes öffnen</translation>
    </message>
    <message>
        <source>TEXT_MAIN_NO_DISPLAY</source>
        <translation>velmora braucht eine grafische Arbeitsumgebung, es wurde aber keine Anzeige gefunden (DISPLAY oder WAYLAND_DISPLAY).</translation>
    </message>
    <message>
        <source>TEXT_MAIN_USAGE</source>
        <translation>Aufruf: velmora [BEFEHL]

velmora spielt Internetradio, nimmt Sendungen auf und lädt Podcasts.
Ohne Befehl startet das Programm; läuft es schon, kommt sein Fenster nach vorn.

Optionen:
  -h, --help    diese Hilfe zeigen und beenden
  --version     die Version zeigen und beenden

Befehle (vlradio-Adressen, Felder durch „|“ getrennt):
  vlradio://|channelid|NR|                    den Sender NR spielen
  vlradio://|recordchannel|NR|                den Sender NR spielen und aufnehmen
  vlradio://|timer|TITEL|NR|START|ENDE|       eine Sendung des Senders NR zur Aufnahme
                                              planen (Zeiten als JJJJMMTThhmmss)
  vlradio://|podcast|ADRESSE|                 einen Podcast abonnieren
  vlradio://|CUSTOMURL|ADRESSE||TITEL|        eine Stream-Adresse spielen
  vlradio://|StreamId|NR|                     den Stream NR spielen
  vlradio://|ADDTOFAV|NR|                     den Sender NR zu den Favoriten legen
  vlradio://|splash|SEKUNDEN|                 den Startbildschirm so lange zeigen
  vlradio://|quit|                            das Programm beenden
  vlradio://|SystemToSleep|                   das Programm beenden, wenn nichts aufnimmt
Läuft das Programm schon, führt es den Befehl aus. Adressen beginnen mit http oder https.

Umgebungsvariablen:
  VELMORA_DATA_DIR   Ordner der Programmdaten (velmora.ini, Skins, Texte, Hilfe)
  XDG_DATA_HOME      Ordner der Benutzerdaten (Vorgabe: ~/.local/share)
  XDG_CACHE_HOME     Ordner der Zeitversatz-Dateien (Vorgabe: ~/.cache)
  XDG_CONFIG_HOME    Ordner des Autostart-Eintrags (Vorgabe: ~/.config)
  XDG_RUNTIME_DIR    Ordner, über den ein zweiter Start das laufende Programm findet
  QT_QPA_PLATFORM    Anzeige-System; unter Wayland wählt velmora sonst xcb (XWayland)</translation>
    </message>
    <message>
        <source>TEXT_MENU</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>TEXT_MENU_OPTIONEN</source>
        <translation>Einstellungsmenü</translation>
    </message>
    <message>
        <source>TEXT_NAVI_CLOUD</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>TEXT_NAVI_FAV</source>
        <translation>Favoriten</translation>
    </message>
    <message>
        <source>TEXT_NAVI_LAST</source>
        <translation>Zuletzt gehört</translation>
    </message>
    <message>
        <source>TEXT_NAVI_NEWSTATION</source>
        <translation>Neue Sender</translation>
    </message>
    <message>
        <source>TEXT_NAVI_PODCAST</source>
        <translation>Podcasts</translation>
    </message>
    <message>
        <source>TEXT_NAVI_PODCAST_ABO</source>
        <translation>Meine Podcasts</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD</source>
        <translation>Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_ALL</source>
        <translation>Alle Aufnahmen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_CLOUD_TIMER</source>
        <translation>Geplant</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_NEW</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>TEXT_NAVI_RECORD_TIMER</source>
        <translation>Geplant</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SEARCH</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN</source>
        <translation>Sendungen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_MY</source>
        <translation>Meine Sendungen</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_NOW</source>
        <translation>Läuft gerade</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_TIPPS</source>
        <translation>Tipps</translation>
    </message>
    <message>
        <source>TEXT_NAVI_SENDUNGEN_WISHLIST</source>
        <translation>Wunschlisten</translation>
    </message>
    <message>
        <source>TEXT_NAVI_STATION</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TEXT_NAVI_TOPS</source>
        <translation>Beliebt</translation>
    </message>
    <message>
        <source>TEXT_OPTIONEN_OEFFNEN</source>
        <translation>Optionen öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONEN_SCHLIESSEN</source>
        <translation>Optionen schließen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_CLOUD</source>
        <translation>In die Cloud</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DELETE</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DET</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DOWNLOAD</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DOWNLOAD_PODCAST_FOLGE</source>
        <translation>Folge herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_DOWNLOAD_RUNNING</source>
        <translation>wird heruntergeladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_EMPFEHLEN</source>
        <translation>Empfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_FAVADD</source>
        <translation>Zu Favoriten</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_FAVDEL</source>
        <translation>Kein Favorit</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_HOME</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_KATEGORIE</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_LISTEN</source>
        <translation>Anhören</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_OPEN_FOLDER</source>
        <translation>Zum Ordner</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PODABO</source>
        <translation>Abonnieren</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PODABO_NO</source>
        <translation>Abo beenden</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_POD_DOWNLOAD_ALL</source>
        <translation>Alle laden</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PROGRAMSETTINGS</source>
        <translation>Aufnahme ändern</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PROTECT</source>
        <translation>Schützen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_PROTECT_OFF</source>
        <translation>Freigeben</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_ONCE</source>
        <translation>Nur einmal</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_ONCE_DET</source>
        <translation>Nur einmal aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_REGULAR</source>
        <translation>Regelmäßig</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_REGULAR_DET</source>
        <translation>Regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_STOP</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_REC_STOP_DET</source>
        <translation>Aufnahme abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_SETTINGS</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_SETTINGS_DET</source>
        <translation>Einstellungen ändern</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TIMER</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_CANCEL_DOWNLOAD_PODCAST_FOLGE</source>
        <translation>Herunterladen abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_FROM_CLOUD</source>
        <translation>Aufnahme aus der Cloud löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_PODCAST_FOLGE</source>
        <translation>Heruntergeladene Folge löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_RECORD</source>
        <translation>Aufnahme löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DELETE_SENDUNG</source>
        <translation>Sendung löschen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DET</source>
        <translation>Details anzeigen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DOWNLOAD</source>
        <translation>Aufnahme aus der Cloud herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_DOWNLOAD_PODCAST_FOLGE</source>
        <translation>Folge herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_EMPFEHLEN_BROADCAST</source>
        <translation>Sendung weiterempfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_EMPFEHLEN_PODCAST</source>
        <translation>Podcast weiterempfehlen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_EMPFEHLEN_STATION</source>
        <translation>Sender weiterempfehlen</translation>
    </message>
    <message>
        <source>  TEXT_OPTIONS_TOOL_FAVADD  </source>
        <translation>Sender zu den Favoriten hinzufügen</translation>
    </message>
    <message>
        <source>  TEXT_OPTIONS_TOOL_FAVDEL  </source>
        <translation>Sender aus den Favoriten entfernen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_FAVDEL</source>
        <translation>Sender aus den Favoriten entfernen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_HOME_BROADCAST</source>
        <translation>Webseite der Sendung öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_HOME_PODCAST</source>
        <translation>Webseite des Podcasts öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_HOME_STATION</source>
        <translation>Webseite des Senders öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_KATEGORIE</source>
        <translation>In eine Kategorie einordnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_LISTEN</source>
        <translation>Aufnahme anhören</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_OPEN_FOLDER</source>
        <translation>Ordner mit der Aufnahme öffnen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PODABO</source>
        <translation>Podcast abonnieren</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PODABO_NO</source>
        <translation>Abo des Podcasts beenden</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_POD_DOWNLOAD_ALL</source>
        <translation>Alle Folgen herunterladen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PROTECT</source>
        <translation>Aufnahme vor dem Löschen schützen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_PROTECT_OFF</source>
        <translation>Schutz der Aufnahme aufheben</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_RECORD_IN_CLOUD_BROADCAST</source>
        <translation>Sendung in der Cloud aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_REC_ONCE</source>
        <translation>Nur diese Sendung aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_REC_REGULAR</source>
        <translation>Sendung regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_REC_STOP</source>
        <translation>Aufnahme abbrechen</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_SETTINGS</source>
        <translation>Aufnahmeeinstellungen ändern</translation>
    </message>
    <message>
        <source>TEXT_OPTIONS_TOOL_TIMER</source>
        <translation>Aufnahme planen</translation>
    </message>
    <message>
        <source>TEXT_PLAYER_READY</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>TEXT_PODCAST_PODOWN</source>
        <translation>Eigenen Podcast hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADD</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_GENRE</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_HOME</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_OK_TEXT</source>
        <translation>Der Sender wurde gespeichert. Sie finden ihn in Ihren Favoriten unter „Eigene Sender“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_OK_TITEL</source>
        <translation>Sender gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_STATION</source>
        <translation>Name des Senders</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_STREAM</source>
        <translation>Stream-Adresse</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_STREAM_FAIL_TEXT</source>
        <translation>Unter dieser Adresse war kein abspielbarer Stream zu finden. Bitte prüfen Sie die Stream-Adresse.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_STREAM_FAIL_TITEL</source>
        <translation>Stream nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_TITEL</source>
        <translation>Eigenen Sender hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_TITEL_EDIT</source>
        <translation>Eigenen Sender bearbeiten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_WAIT_TEXT</source>
        <translation>Die Stream-Adresse wird geprüft. Bitte warten Sie einen Moment.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ADDOWN_WAIT_TITEL</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ALL_CLOUD_DELETE_TEXT</source>
        <translation>Möchten Sie wirklich alle Aufnahmen dieser Liste aus der Cloud löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ALL_DELETE_TEXT</source>
        <translation>Möchten Sie wirklich alle Einträge dieser Liste löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ASK_RECORD_IN_CLOUD_TEXT</source>
        <translation>Soll diese Sendung in der Cloud aufgenommen werden? Dann wird sie auch aufgenommen, wenn Ihr Computer ausgeschaltet ist.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_ASK_RECORD_IN_CLOUD_TITEL</source>
        <translation>In der Cloud aufnehmen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CANCEL</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CANCLE_CLOUD_RECORDING_TEXT</source>
        <translation>Diese Sendung wird gerade in der Cloud aufgenommen. Möchten Sie die Aufnahme abbrechen und löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHANGE</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHANGE_FAIL_TEXT</source>
        <translation>Die Aufnahme in der Cloud konnte nicht geändert werden. Bitte versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHANGE_FAIL_TITEL</source>
        <translation>Änderung fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHANGE_OK_TEXT</source>
        <translation>Die Aufnahme in der Cloud wurde geändert.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHANGE_OK_TITEL</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CHOOSE</source>
        <translation>Bitte wählen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE_TEXT</source>
        <translation>Gerade läuft eine Aufnahme. Wenn Sie ##player## jetzt beenden, wird sie abgebrochen. Trotzdem beenden?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOSE_TITEL</source>
        <translation>##player## beenden?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_CONNECT_FAILED_TEXT</source>
        <translation>Die Anmeldung bei der Cloud ist fehlgeschlagen. Bitte prüfen Sie Benutzername und Passwort.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_CONNECT_FAILED_TITEL</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_CONNECT_TEXT</source>
        <translation>Die Verbindung zur Cloud wird hergestellt. Bitte warten Sie einen Moment.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_CONNECT_TITEL</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TEXT</source>
        <translation>Die Aufnahme konnte nicht aus der Cloud heruntergeladen werden. Bitte versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_DOWNLOAD_FAILED_TITEL</source>
        <translation>Herunterladen fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CLOUD_STATUS_TITLE</source>
        <translation>Ihr Cloud-Speicher</translation>
    </message>
    <message>
        <source>TEXT_POPUP_CONNECT</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_ALL_FROM_CLOUD_TEXT</source>
        <translation>Möchten Sie diese Aufnahmen wirklich aus der Cloud löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_ALL_TEXT</source>
        <translation>Möchten Sie diese Einträge wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_FAIL_TEXT</source>
        <translation>Das Löschen ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_FAIL_TITEL</source>
        <translation>Nicht gelöscht</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_FROM_CLOUD_TEXT</source>
        <translation>Möchten Sie diese Aufnahme wirklich aus der Cloud löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_OK_TEXT</source>
        <translation>Der Eintrag wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_OK_TITEL</source>
        <translation>Gelöscht</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_PODCAST_FOLGE_FAIL_TEXT</source>
        <translation>Die Datei der Folge konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_PODCAST_FOLGE_OK_TEXT</source>
        <translation>Die heruntergeladene Folge wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_STATION_OK_TEXT</source>
        <translation>Der eigene Sender wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_STATION_TEXT</source>
        <translation>Möchten Sie diesen eigenen Sender wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_TEXT</source>
        <translation>Möchten Sie diesen Eintrag wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_TITEL</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_OK_TEXT</source>
        <translation>Die Wunschliste wurde gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_OK_TITEL</source>
        <translation>Wunschliste gelöscht</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_TEXT</source>
        <translation>Möchten Sie diese Wunschliste wirklich löschen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_DELETE_WISHLIST_TITEL</source>
        <translation>Wunschliste löschen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_FAIL_TEXT</source>
        <translation>Die Empfehlung konnte nicht verschickt werden. Bitte prüfen Sie die E-Mail-Adressen und versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_FAIL_TITEL</source>
        <translation>Nicht verschickt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_MAILRECIP</source>
        <translation>E-Mail des Empfängers</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_MAILSEND</source>
        <translation>Ihre E-Mail</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_MESSAGE</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_OK_TEXT</source>
        <translation>Ihre Empfehlung wurde verschickt. Vielen Dank!</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_OK_TITEL</source>
        <translation>Verschickt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EMPFEHLEN_TITEL: </source>
        <translation>Empfehlen: </translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_TITEL</source>
        <translation>Link ausführen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_AUFNAHME</source>
        <translation>Ein Link möchte den Sender %1 spielen und aufnehmen. Zulassen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_TIMER</source>
        <translation>Ein Link möchte eine Aufnahme planen: %1, %2 bis %3. Zulassen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_PODCAST</source>
        <translation>Ein Link möchte den Podcast %1 abonnieren und seine Folgen laden. Zulassen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_FAVORIT</source>
        <translation>Ein Link möchte den Sender %1 zu Ihren Favoriten hinzufügen. Zulassen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_BEENDEN</source>
        <translation>Ein Link möchte das Programm beenden. Zulassen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_EXTERN_FRAGE_RUHEZUSTAND</source>
        <translation>Ein Link möchte das Programm für den Ruhezustand des Rechners schließen. Zulassen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVADD_OK_TEXT</source>
        <translation>Der Sender steht jetzt in Ihren Favoriten.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVADD_OK_TITEL</source>
        <translation>Favorit hinzugefügt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVDEL_OK_TEXT</source>
        <translation>Der Sender wurde aus Ihren Favoriten entfernt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FAVDEL_OK_TITEL</source>
        <translation>Favorit entfernt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FILE_ERROR_TEXT</source>
        <translation>Die Aufnahmedatei konnte nicht geschrieben werden. Bitte prüfen Sie den Aufnahmeordner und den freien Speicherplatz.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FILE_ERROR_TITEL</source>
        <translation>Aufnahme gestoppt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_GENERAL_FAIL_TEXT</source>
        <translation>Das hat leider nicht geklappt. Bitte versuchen Sie es noch einmal.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_GENERAL_FAIL_TITEL</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_JA</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_CHOOSE</source>
        <translation>Vorhandene Kategorie wählen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_CHOOSE_NO</source>
        <translation>Keine Kategorie</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_NEW</source>
        <translation>Neue Kategorie anlegen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TEXT
&quot;%1&quot;.</source>
        <translation>Der Sender steht jetzt in der Kategorie
„%1“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TEXT_PODCAST
&quot;%1&quot;.</source>
        <translation>Der Podcast steht jetzt in der Kategorie
„%1“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TEXT_REC
&quot;%1&quot;.</source>
        <translation>Die Aufnahme steht jetzt in der Kategorie
„%1“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_OK_TITEL</source>
        <translation>Kategorie gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KATEG_TITEL</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>TEXT_POPUP_MAC_NEW_VERSION_TEXT</source>
        <translation>Eine neue Version ist erschienen. Sie können sie hier herunterladen:
%1</translation>
    </message>
    <message>
        <source>TEXT_POPUP_MAC_NEW_VERSION_TITEL</source>
        <translation>Neue Version</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_SOUND_TEXT</source>
        <translation>Es wurde keine Tonausgabe gefunden. Die Wiedergabe läuft lautlos weiter, Aufnahmen werden weiter geschrieben.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NO_SOUND_TITEL</source>
        <translation>Keine Tonausgabe</translation>
    </message>
    <message>
        <source>TEXT_POPUP_NEIN</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>TEXT_POPUP_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLANNED_IN_CLOUD_FAILED_TEXT</source>
        <translation>Die Aufnahme konnte nicht in der Cloud geplant werden. Bitte melden Sie sich in den Einstellungen bei der Cloud an.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLANNED_IN_CLOUD_FAILED_TITEL</source>
        <translation>Nicht geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLANNED_IN_CLOUD_OK_TEXT</source>
        <translation>Die Aufnahme ist in der Cloud geplant.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PLANNED_IN_CLOUD_OK_TITEL</source>
        <translation>In der Cloud geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_OK_TEXT</source>
        <translation>Das Abo ist beendet, die heruntergeladenen Folgen wurden gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL</source>
        <translation>Abo beendet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_TEXT</source>
        <translation>Sollen die heruntergeladenen Folgen dieses Podcasts auch gelöscht werden?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_DELETE_TITEL</source>
        <translation>Abo beenden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_KEEP_OK_TEXT</source>
        <translation>Das Abo ist beendet, die heruntergeladenen Folgen bleiben erhalten.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OFF_KEEP_OK_TITEL</source>
        <translation>Abo beendet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OK_TEXT</source>
        <translation>Sie haben den Podcast abonniert. Neue Folgen erscheinen unter „Meine Podcasts“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODABO_OK_TITEL</source>
        <translation>Abonniert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KEYRING_READ_FAIL_TITEL</source>
        <translation>Passwort nicht gelesen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_KEYRING_READ_FAIL_TEXT</source>
        <translation>Das gespeicherte Passwort ist nicht lesbar: der Schlüsselbund ist gesperrt oder antwortet nicht. Bitte entsperren oder das Passwort in den Einstellungen neu eingeben.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_ABO_FAIL_TEXT</source>
        <translation>Der Podcast konnte nicht abonniert werden, weil sein Feed nicht gelesen werden kann.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_ABO_FAIL_TITEL</source>
        <translation>Abo fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_MANUELL_UPDATE_TEXT</source>
        <translation>Die Folgen des Podcasts werden aktualisiert. Bitte warten Sie einen Moment.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_MANUELL_UPDATE_TITEL</source>
        <translation>Podcast aktualisieren</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_PLAY_FAIL_TEXT</source>
        <translation>Diese Folge kann nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE</source>
        <translation>Wiedergabe nicht möglich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_UPDATE_TEXT</source>
        <translation>Die Podcasts werden aktualisiert. Bitte warten Sie einen Moment.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODCAST_UPDATE_TITEL</source>
        <translation>Podcasts aktualisieren</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_FAIL_TEXT</source>
        <translation>Unter dieser Adresse wurde kein lesbarer Podcast-Feed gefunden. Bitte prüfen Sie die Adresse.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_FAIL_TITEL</source>
        <translation>Podcast nicht gefunden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_OK_TEXT</source>
        <translation>Der Podcast wurde hinzugefügt. Sie finden ihn unter „Meine Podcasts“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_OK_TITEL</source>
        <translation>Podcast hinzugefügt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_TITEL</source>
        <translation>Eigenen Podcast hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_URL</source>
        <translation>Feed-Adresse</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PODOWN_WAIT_TEXT</source>
        <translation>Der Feed wird geladen und geprüft. Bitte warten Sie einen Moment.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_OFF_TEXT</source>
        <translation>Der Schutz ist aufgehoben. Die Aufnahme kann jetzt wieder gelöscht werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_OFF_TITEL</source>
        <translation>Schutz aufgehoben</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_ON_TEXT</source>
        <translation>Die Aufnahme ist geschützt und wird nicht automatisch gelöscht.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_PROTECT_ON_TITEL</source>
        <translation>Aufnahme geschützt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_DELETE</source>
        <translation>Eintrag löschen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_SEARCH</source>
        <translation>Datei suchen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_TEXT</source>
        <translation>Die Datei dieser Aufnahme wurde nicht gefunden. Möchten Sie den Eintrag löschen oder die Datei selbst suchen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FAIL_TITEL</source>
        <translation>Datei fehlt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECFILE_FILEDIALOG_TITEL</source>
        <translation>Aufnahmedatei suchen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECON</source>
        <translation>Weiter aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECSTOP</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SAVE</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>TEXT_POPUP_SEND</source>
        <translation>Verschicken</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_OK_RECON_TEXT_KORAL</source>
        <translation>Die Aufnahme läuft im Hintergrund weiter.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_OK_RECSTOP_TEXT</source>
        <translation>Die Aufnahme wurde beendet.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_OK_TITEL</source>
        <translation>Senderwechsel</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_TEXT_KORAL</source>
        <translation>Der aktuelle Sender wird gerade aufgenommen. Soll die Aufnahme beim Senderwechsel weiterlaufen?</translation>
    </message>
    <message>
        <source>TEXT_POPUP_STATIONCHANGE_TITEL</source>
        <translation>Sender wechseln</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMERBTN</source>
        <translation>Aufnahme planen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_FAIL_TEXT</source>
        <translation>Die Aufnahme konnte nicht geplant werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_FAIL_TITEL</source>
        <translation>Nicht geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_DATE</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_SENDUNG</source>
        <translation>Name der Sendung</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TIME</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TIME_FROM</source>
        <translation>von</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TIME_TILL</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_MANUELL_TITEL</source>
        <translation>Aufnahme bei %1 planen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_OK_TEXT</source>
        <translation>Die Aufnahme ist geplant. Sie finden sie unter „Aufnahmen – Geplant“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_OK_TITEL</source>
        <translation>Aufnahme geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TEXT</source>
        <translation>Alle Teile dieser Sendereihe werden aufgenommen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_MEHRTEILER_TITEL</source>
        <translation>Reihe geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY</source>
        <translation>Wochentage</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DI</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DO</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_FR</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MI</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MO</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SA</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SO</source>
        <translation>So</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_EINPLANNEN</source>
        <translation>Einplanen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_MONTH</source>
        <translation>monatlich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_WEEK</source>
        <translation>wöchentlich</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_TITEL</source>
        <translation>Regelmäßig aufnehmen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_WEEK</source>
        <translation>Woche im Monat</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TEXT</source>
        <translation>Die Sendung wird nicht mehr regelmäßig aufgenommen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_OFF_TITEL</source>
        <translation>Serie beendet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TEXT</source>
        <translation>Jede Ausstrahlung dieser Sendung wird ab jetzt aufgenommen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_REC_REGULAR_SENDUNG_TITEL</source>
        <translation>Serie geplant</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_RUNNING_TEXT</source>
        <translation>Die Aufnahme läuft bereits. Sender und Beginn bleiben; Name, Genre und Ende lassen sich ändern.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_RUNNING_TITEL</source>
        <translation>Aufnahme läuft</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT</source>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS1</source>
        <translation>nicht teilen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2</source>
        <translation>Teile zu %1</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB</source>
        <translation>alle %1 MB</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN</source>
        <translation>alle %1 Minuten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3</source>
        <translation>MP3</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1</source>
        <translation>Beste Qualität</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_ANZEIGE</source>
        <translation>256 kbit/s, 48 kHz, feste Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR</source>
        <translation>Beste Qualität (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR_ANZEIGE</source>
        <translation>bis 256 kbit/s, 48 kHz, variable Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2</source>
        <translation>Sehr gute Qualität</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_ANZEIGE</source>
        <translation>196 kbit/s, 44 kHz, feste Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR</source>
        <translation>Sehr gute Qualität (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR_ANZEIGE</source>
        <translation>bis 196 kbit/s, 44 kHz, variable Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3</source>
        <translation>Gute Qualität</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_ANZEIGE</source>
        <translation>128 kbit/s, 44 kHz, feste Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR</source>
        <translation>Gute Qualität (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR_ANZEIGE</source>
        <translation>bis 128 kbit/s, 44 kHz, variable Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4</source>
        <translation>Mittlere Qualität</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_ANZEIGE</source>
        <translation>96 kbit/s, 32 kHz, feste Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR</source>
        <translation>Mittlere Qualität (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR_ANZEIGE</source>
        <translation>bis 96 kbit/s, 32 kHz, variable Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5</source>
        <translation>Sprachqualität</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_ANZEIGE</source>
        <translation>64 kbit/s, 16 kHz, feste Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR</source>
        <translation>Sprachqualität (VBR)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR_ANZEIGE</source>
        <translation>bis 64 kbit/s, 16 kHz, variable Bitrate</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV</source>
        <translation>WAV (unkomprimiert)</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME</source>
        <translation>Vor- und Nachlauf</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME_START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_OVERTIME_STOP</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_SHUTDOWN</source>
        <translation>Computer nach der Aufnahme ausschalten</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SETTINGS_TITEL</source>
        <translation>Aufnahmeeinstellungen</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SHUTDOWN_WARN_TEXT</source>
        <translation>Die Aufnahme ist beendet. Der Computer wird in %1 Sekunden ausgeschaltet.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_TIMER_SHUTDOWN_WARN_TITEL</source>
        <translation>Computer wird ausgeschaltet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UNKNOWN_ERROR_TEXT</source>
        <translation>Bei der Aufnahme ist ein unbekannter Fehler aufgetreten. Die Aufnahme wurde gestoppt.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UNKNOWN_ERROR_TITEL</source>
        <translation>Aufnahmefehler</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UPDATECLOUD_FAIL_AUTH_TEXT</source>
        <translation>Die Anmeldung bei der Cloud wurde abgelehnt. Bitte prüfen Sie Ihre Zugangsdaten in den Einstellungen.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UPDATECLOUD_FAIL_TITEL</source>
        <translation>Cloud nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_POPUP_UPDATECLOUD_FAIL_UNKNOWN_TEXT</source>
        <translation>Die Cloud-Listen konnten nicht abgeglichen werden. Bitte versuchen Sie es später noch einmal.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_VOTE_OK_TEXT</source>
        <translation>Vielen Dank für Ihre Bewertung!</translation>
    </message>
    <message>
        <source>TEXT_POPUP_VOTE_OK_TITEL</source>
        <translation>Bewertet</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_NOT_DELETED_WARN_TEXT</source>
        <translation>Die Wunschliste konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_OK_TEXT</source>
        <translation>Die Wunschliste wurde gespeichert. Passende Sendungen erscheinen unter „Wunschlisten“.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_OK_TITEL</source>
        <translation>Wunschliste gespeichert</translation>
    </message>
    <message>
        <source>TEXT_POPUP_WISHLIST_TITEL</source>
        <translation>Neue Wunschliste</translation>
    </message>
    <message>
        <source>TEXT_SENDER_ADDOWN</source>
        <translation>Eigenen Sender hinzufügen</translation>
    </message>
    <message>
        <source>TEXT_SENDUNGEN_WISHLIST_DELETE</source>
        <translation>Wunschliste löschen</translation>
    </message>
    <message>
        <source>TEXT_SENDUNGEN_WISHLIST_NEW</source>
        <translation>Neue Wunschliste</translation>
    </message>
    <message>
        <source>TEXT_SENDEZEIT_JEDEN</source>
        <translation>Jeden</translation>
    </message>
    <message>
        <source>TEXT_SENDEZEIT_SONDERSENDUNG</source>
        <translation>Sondersendung</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_CUTDIRECT_MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_CUTDIRECT_MIN</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_BACK</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_FORWARD</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT</source>
        <translation>Favoriten und eigene Sender der früheren Version übernehmen</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_FAIL_BROKEN</source>
        <translation>Die Datei ist beschädigt.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_FAIL_STORE</source>
        <translation>Die Daten konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_FAIL_TEXT</source>
        <translation>Ihre Favoriten und eigenen Sender wurden nicht übernommen (%1: %2). Ihre bisherigen Daten bleiben unverändert.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_FAIL_TITEL</source>
        <translation>Übernahme fehlgeschlagen</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_FAIL_TOO_LARGE</source>
        <translation>Die Datei ist zu groß.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_FAIL_UNREADABLE</source>
        <translation>Die Datei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_SKIPPED_TEXT</source>
        <translation>%1 eigene Sender wurden nicht übernommen, weil ihre Adresse nicht mit http oder https beginnt.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_SKIPPED_TITEL</source>
        <translation>Übernahme abgeschlossen</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_IMPORT_TITEL</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_MORE_TEXT</source>
        <translation>Geschafft! ##player## ist eingerichtet. Alle Einstellungen können Sie später unter „Optionen“ ändern. Viel Spaß beim Hören!</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_HELP</source>
        <translation>Der Newsletter informiert Sie ab und zu per E-Mail über Neuigkeiten. Sie können ihn jederzeit wieder abbestellen.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_MAIL</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_TEXT</source>
        <translation>Ja, ich möchte den Newsletter per E-Mail erhalten.</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_NL_TITEL</source>
        <translation>Newsletter</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_RECORD_MP3</source>
        <translation>Aufnahmen als MP3 speichern</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_RECORD_TITEL</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_SAVE</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_STEP</source>
        <translation>Schritt %1 von %2</translation>
    </message>
    <message>
        <source>TEXT_SETTINGS_FIRST_TITEL</source>
        <translation>Willkommen</translation>
    </message>
    <message>
        <source>TEXT_SHORT_HOUR</source>
        <translation>Std.</translation>
    </message>
    <message>
        <source>TEXT_SPLASH_CLOSE</source>
        <translation>Weiter zu ##player##</translation>
    </message>
    <message>
        <source>TEXT_SPLASH_KORAL</source>
        <translation>##player## wird gestartet …</translation>
    </message>
    <message>
        <source>TEXT_STATUS_BUFFER</source>
        <translation>Puffern</translation>
    </message>
    <message>
        <source>TEXT_STATUS_CLOUD_SCHEDULED_CAPPED</source>
        <translation>In der Cloud geplant, wird wegen Speichermangels gekürzt</translation>
    </message>
    <message>
        <source>TEXT_STATUS_CONNECT</source>
        <translation>Verbinden …</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_PLAY_LOCALFILE</source>
        <translation>Die Datei kann nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_PLAY_PODCAST</source>
        <translation>Die Folge kann nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_PLAY_STATION</source>
        <translation>Der Sender kann nicht abgespielt werden.</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOURCE_LOCALFILE</source>
        <translation>Die Datei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOURCE_PODCAST</source>
        <translation>Die Folge ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>TEXT_STATUS_ERROR_SOURCE_STATION</source>
        <translation>Der Sender ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>TEXT_STATUS_PODABO</source>
        <translation>Abonniert</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECFAILED_CANCELED</source>
        <translation>Aufnahme abgebrochen</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECFAILED_CAPPED</source>
        <translation>Aufnahme wegen Speichermangels gekürzt</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECFAILED_NO_STREAM</source>
        <translation>Aufnahme fehlgeschlagen: kein Stream erreichbar</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECFAILED_OVERLAP</source>
        <translation>Aufnahme fehlgeschlagen: Überschneidung mit einer anderen Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECFAILED_STORAGE_LIMIT</source>
        <translation>Aufnahme fehlgeschlagen: Cloud-Speicher voll</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECOK</source>
        <translation>Aufnahme geplant</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECON</source>
        <translation>Wird gerade aufgenommen</translation>
    </message>
    <message>
        <source>TEXT_STATUS_RECOVERLAP_CLOUD</source>
        <translation>In der Cloud geplant, überschneidet sich mit einer anderen Aufnahme</translation>
    </message>
    <message>
        <source>TEXT_STATUS_START</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>TEXT_STICHWORT</source>
        <translation>Suchbegriff</translation>
    </message>
    <message>
        <source>TEXT_TOPS_NEU</source>
        <translation>NEU</translation>
    </message>
    <message>
        <source>TEXT_VOTE_INFO</source>
        <translation>%1 Bewertungen</translation>
    </message>
    <message>
        <source>TEXT_VOTE_INFO_EINZAHL</source>
        <translation>1 Bewertung</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FOLDER_IS_LINK_TITEL</source>
        <translation>Ordner nicht benutzt</translation>
    </message>
    <message>
        <source>TEXT_POPUP_FOLDER_IS_LINK_TEXT</source>
        <translation>An der Stelle des Ordners %1 liegt eine Verknüpfung oder eine Datei. Ihr wird nicht gefolgt; die Datei wird direkt in %2 gespeichert.</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECORDING_FOLDER_FALLBACK_TITEL</source>
        <translation>Aufnahmeordner nicht erreichbar</translation>
    </message>
    <message>
        <source>TEXT_POPUP_RECORDING_FOLDER_FALLBACK_TEXT</source>
        <translation>Der gewählte Aufnahmeordner ist nicht beschreibbar. Diese Aufnahme wird in %1 gespeichert.</translation>
    </message>
    <message>
        <source>TEXT_SKIN_SHEET_TITLE</source>
        <translation>Oberfläche</translation>
    </message>
    <message>
        <source>TEXT_SKIN_SHEET_NOT_LOADED</source>
        <translation>Das Bild der Oberfläche konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>TXT_SENDER</source>
        <translation>Sender</translation>
    </message>
    <message>
        <source>TXT_SENDUNG</source>
        <translation>Sendung</translation>
    </message>
    <message>
        <source>TXT_AUFNAHME</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>TXT_PODCAST</source>
        <translation>Podcast</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_60_HZ</source>
        <translation>Equalizer-Band 60 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_170_HZ</source>
        <translation>Equalizer-Band 170 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_310_HZ</source>
        <translation>Equalizer-Band 310 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_600_HZ</source>
        <translation>Equalizer-Band 600 Hz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_1000_HZ</source>
        <translation>Equalizer-Band 1 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_3000_HZ</source>
        <translation>Equalizer-Band 3 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_6000_HZ</source>
        <translation>Equalizer-Band 6 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_8000_HZ</source>
        <translation>Equalizer-Band 8 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_10000_HZ</source>
        <translation>Equalizer-Band 10 kHz</translation>
    </message>
    <message>
        <source>TXT_EQ_SLIDER_12000_HZ</source>
        <translation>Equalizer-Band 12 kHz</translation>
    </message>
</context>
</TS>
