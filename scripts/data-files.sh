#!/usr/bin/env bash
# Puts the files the installer and ovm read into a data folder:
#   data-files.sh <repository> <data folder>
# Every file of data/DataBase goes, so that each file Packages.ini names (a
# package's script or data file) is there; a file the user changed is kept.
set -euo pipefail
repo=$1
data_dir=$2
mkdir -p "$data_dir/DataBase" "$data_dir/help"
cp -n "$repo"/data/DataBase/* "$data_dir/DataBase/"
cp -n "$repo"/data/help/* "$data_dir/help/"
